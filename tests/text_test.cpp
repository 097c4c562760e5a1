#include "app/text.h"

#include <QTest>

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

  void whatWindows1252CannotHoldBecomesAQuestionMark() {
    QCOMPARE(maladies::ToWindows1252(QString::fromUtf8("Ωx😀ĉ")), std::string("?x??"));
  }
};

QTEST_APPLESS_MAIN(TextTest)
#include "text_test.moc"
