// The program's end on a signal: the event loop ends as a close of the window ends it, with
// 128 + the signal's number, even from inside a box's own loop.
#include "app/shutdown.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <csignal>

namespace {

// A loop that no signal ends still ends, with a status no signal gives.
constexpr int kNoSignal = -1;

int RunLoop() {
  QTimer::singleShot(5000, [] { QCoreApplication::exit(kNoSignal); });
  return QCoreApplication::exec();
}

using Handler = void (*)(int);

Handler HandlerOf(int signal) {
  struct sigaction action {};
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

}  // namespace

class ShutdownTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void aSignalEndsTheLoopWithItsStatus_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, a session's logout") << SIGTERM;
    QTest::newRow("SIGINT, Ctrl-C") << SIGINT;
    QTest::newRow("SIGHUP, the terminal closed") << SIGHUP;
  }
  void aSignalEndsTheLoopWithItsStatus() {
    QFETCH(int, signal);
    const maladies::SignalEnding ending;
    ::raise(signal);  // the process goes on: the handler only tells the loop
    QCOMPARE(RunLoop(), 128 + signal);
  }

  void aSignalEndsTheLoopOfAnOpenBox() {
    const maladies::SignalEnding ending;
    bool boxClosed = false;
    QTimer::singleShot(0, [&] {
      QMessageBox box(QMessageBox::NoIcon, " ", "Auteur", QMessageBox::Ok);
      QTimer::singleShot(50, [] { ::raise(SIGTERM); });
      box.exec();
      boxClosed = true;
    });
    QCOMPARE(RunLoop(), 128 + SIGTERM);
    QVERIFY(boxClosed);
  }

  void aSignalIgnoredAtTheStartStaysIgnored() {
    std::signal(SIGHUP, SIG_IGN);  // as nohup starts a program
    {
      const maladies::SignalEnding ending;
      QVERIFY(HandlerOf(SIGHUP) == SIG_IGN);
      ::raise(SIGHUP);
      QTimer::singleShot(100, [] { QCoreApplication::exit(0); });
      QCOMPARE(QCoreApplication::exec(), 0);
    }
    QVERIFY(HandlerOf(SIGHUP) == SIG_IGN);
    std::signal(SIGHUP, SIG_DFL);
  }

  // While the console writes out what waits, a second signal is handled as before the program
  // took it: by default, it ends the process at once.
  void afterwardsTheSignalsAreHandledAsBefore() {
    const Handler before = HandlerOf(SIGTERM);
    {
      const maladies::SignalEnding ending;
      QVERIFY(HandlerOf(SIGTERM) != before);
    }
    QVERIFY(HandlerOf(SIGTERM) == before);
  }
};

QTEST_MAIN(ShutdownTest)
#include "shutdown_test.moc"
