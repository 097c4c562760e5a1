#include "app/text.h"

#include <QStringDecoder>
#include <QTest>

#include "base/windows1252.h"

class TextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void accentsBecomeTheirUnicodeCharacters() {
    QCOMPARE(maladies::FromWindows1252("Syst\xE8me consid\xE9r\xE9"),
             QString::fromUtf8("Système considéré"));
    QCOMPARE(maladies::FromWindows1252("\x80\x9C\x9F"), QString::fromUtf8("€œŸ"));
    QCOMPARE(maladies::ToWindows1252(QString::fromUtf8("tête à € ‘x’")),
             std::string("t\xEAte \xE0 \x80 \x91x\x92"));
  }

  void everyByteGoesThereAndBack() {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
    QCOMPARE(maladies::ToWindows1252(maladies::FromWindows1252(bytes)), bytes);
  }

  // Qt's own decoder (ICU on Debian) is an independent reading of the code page: a wrong entry of
  // our table, even one that still goes there and back, shows here.
  void everyByteReadsAsQtReadsIt() {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid()) QSKIP("this Qt has no windows-1252 decoder");
    for (int value = 0; value < 256; ++value) {
      const char byte = static_cast<char>(value);
      if (maladies::IsUnassigned(byte)) {
        QCOMPARE(maladies::FromWindows1252({&byte, 1}), QString(QChar(value)));
        continue;
      }
      const QString expected = decoder.decode(QByteArrayView(&byte, 1));
      QCOMPARE(maladies::FromWindows1252({&byte, 1}), expected);
    }
    // The five bytes without a character, and only they.
    QString unassigned;
    for (int value = 0; value < 256; ++value) {
      if (maladies::IsUnassigned(static_cast<char>(value)))
        unassigned += QString::number(value, 16);
    }
    QCOMPARE(unassigned, QString("818d8f909d"));
  }

  void utf8ForATerminalMatchesQtsUtf8() {
    std::string bytes;
    for (int byte = 1; byte < 256; ++byte) bytes.push_back(static_cast<char>(byte));
    std::string utf8;
    maladies::AppendUtf8(utf8, bytes);
    QCOMPARE(QByteArray::fromStdString(utf8), maladies::FromWindows1252(bytes).toUtf8());
  }

  // The texts of the source are UTF-8 that the compiler turns into bytes; they must be the bytes
  // that the window turns back into the same characters.
  void aLiteralOfTheSourceIsItsWindows1252Bytes() {
    using maladies::operator""_cp1252;
    constexpr std::string_view converted =
        "€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"_cp1252;
    QCOMPARE(maladies::FromWindows1252(converted),
             QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ ¡¢£¤¥¦§¨©ª«¬­®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇ"
                               "ÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþÿ"));
    QCOMPARE(converted.size(), std::size_t{123});
    QCOMPARE("Références médicales diverses"_cp1252, std::string_view("R\xE9"
                                                                      "f\xE9rences m\xE9"
                                                                      "dicales diverses"));
    QCOMPARE("ASCII alone"_cp1252, std::string_view("ASCII alone"));
  }

  void whatWindows1252CannotHoldBecomesAQuestionMark() {
    QCOMPARE(maladies::ToWindows1252(QString::fromUtf8("Ωx😀ĉ")), std::string("?x??"));
  }
};

QTEST_APPLESS_MAIN(TextTest)
#include "text_test.moc"
