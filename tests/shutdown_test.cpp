// The program's end on a signal: the event loop ends as a close of the window ends it, with
// 128 + the signal's number, even from inside a box's own loop; once it has ended, a later
// signal hurries the console's end; the status says when console bytes were lost.
#include "app/shutdown.h"

#include <fcntl.h>     // pipe2
#include <sys/wait.h>  // waitpid
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>  // std::exchange

#include "console/fd_console.h"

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

  // Once the program is done with them, the signals are handled as before it took them.
  void afterwardsTheSignalsAreHandledAsBefore() {
    const Handler before = HandlerOf(SIGTERM);
    {
      const maladies::SignalEnding ending;
      QVERIFY(HandlerOf(SIGTERM) != before);
    }
    QVERIFY(HandlerOf(SIGTERM) == before);
  }

  // A command that runs the event loop (a box, say) after the first signal: the loop still ends
  // with the first signal's status.
  void theLoopEndsWithTheFirstSignalsStatus() {
    const maladies::SignalEnding ending;
    QTimer::singleShot(0, [] {
      ::raise(SIGTERM);
      QCoreApplication::processEvents();
      ::raise(SIGINT);
      QCoreApplication::processEvents();
    });
    QCOMPARE(RunLoop(), 128 + SIGTERM);
  }

  // More signals than the pipe holds, before the loop reads any: the handler never waits.
  void aFloodOfSignalsNeverBlocks() {
    const maladies::SignalEnding ending;
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      for (int i = 0; i < 100000; ++i) ::raise(SIGTERM);
      ::_exit(0);
    }
    int status = -1;
    for (int tries = 0; tries < 1000 && ::waitpid(child, &status, WNOHANG) == 0; ++tries) {
      QTest::qWait(10);
    }
    if (status == -1) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      QFAIL("the signal handler blocked");
    }
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  // The handler runs between any two steps of the program, whose errno it must leave as it
  // found it, even when the pipe is full and the handler's own write fails.
  void aSignalLeavesErrnoAsItFoundIt() {
    const maladies::SignalEnding ending;
    for (int i = 0; i < (1 << 17); ++i) ::raise(SIGTERM);  // more than a pipe holds
    errno = EDOM;
    ::raise(SIGTERM);
    QCOMPARE(errno, EDOM);
  }

  // After the loop has ended on a signal, a later signal shortens the console's wait for a
  // reader that takes nothing: one that came before the end began, or one that comes during it.
  void aLaterSignalHurriesTheConsolesEnd_data() {
    QTest::addColumn<bool>("beforeTheEnd");
    QTest::newRow("before the end began") << true;
    QTest::newRow("while the end waits") << false;
  }
  void aLaterSignalHurriesTheConsolesEnd() {
    QFETCH(bool, beforeTheEnd);
    using namespace std::chrono_literals;
    int ends[2];
    QCOMPARE(::pipe2(ends, O_CLOEXEC), 0);  // never read while the end waits
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    maladies::FdConsole::Options options;
    options.endPatience = 60s;
    options.hurriedPatience = 100ms;
    options.noticeFd = nowhere;
    std::optional<maladies::FdConsole> console(std::in_place, ends[1],
                                               maladies::FdConsole::Encoding::Bytes, options);
    for (int i = 0; i < 20000; ++i) console->WriteLine("ligne de la console");
    {
      maladies::SignalEnding ending;
      ::raise(SIGTERM);
      QCOMPARE(RunLoop(), 128 + SIGTERM);
      if (beforeTheEnd) ::raise(SIGINT);
      ending.HurryOnSignal(*console);
      auto end = std::async(std::launch::async, [&] { return console->Finish(); });
      bool waited = true;
      if (!beforeTheEnd) {
        waited = end.wait_for(300ms) == std::future_status::timeout;
        ::raise(SIGINT);
      }
      const bool ended = end.wait_for(10s) == std::future_status::ready;
      // Otherwise the reader goes, and the end with it, before the test fails.
      if (!ended) ::close(std::exchange(ends[0], -1));
      const std::size_t lost = end.get();
      QVERIFY(waited);
      QVERIFY(ended);
      QVERIFY(lost > 0);
    }
    console.reset();
    if (ends[0] >= 0) ::close(ends[0]);
    ::close(ends[1]);
    ::close(nowhere);
  }

  // Qt's xcb platform calls exit() when the display is lost, on the loop's thread, between two
  // commands: the console is written out first, and one line says why. An exit from another
  // thread (a library's) may come in the middle of a command's lines, which must not go out.
  void anExitDuringTheLoopWritesOutTheConsoleFromItsThreadAlone_data() {
    QTest::addColumn<bool>("fromTheLoop");
    QTest::newRow("from the loop's thread") << true;
    QTest::newRow("from another thread") << false;
  }
  void anExitDuringTheLoopWritesOutTheConsoleFromItsThreadAlone() {
    QFETCH(bool, fromTheLoop);
    int console[2];
    int errors[2];
    QCOMPARE(::pipe2(console, O_CLOEXEC), 0);
    QCOMPARE(::pipe2(errors, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
      ::dup2(errors[1], STDERR_FILENO);
      // Qt's own warnings, as the statics of the test go on another thread.
      ::dup2(::open("/dev/null", O_WRONLY | O_CLOEXEC), STDOUT_FILENO);
      // As main's locals, never destroyed by exit().
      auto* written = new maladies::FdConsole(console[1]);
      auto* ending = new maladies::DisplayLossEnding(*written);
      static_cast<void>(ending);
      written->WriteLine("une ligne");
      if (fromTheLoop) std::exit(1);
      std::thread([] { std::exit(1); }).join();
      ::_exit(2);
    }
    ::close(console[1]);
    ::close(errors[1]);
    // Both ends close when the child ends, within the end's patience at most.
    const auto readAll = [](int fd) {
      std::string text;
      char block[4096];
      for (ssize_t got; (got = ::read(fd, block, sizeof block)) != 0;) {
        if (got > 0) text.append(block, static_cast<std::size_t>(got));
        if (got < 0 && errno != EINTR) break;
      }
      ::close(fd);
      return text;
    };
    auto read = std::async(std::launch::async, readAll, console[0]);
    const std::string said = readAll(errors[0]);
    QVERIFY(read.wait_for(std::chrono::seconds(20)) == std::future_status::ready);
    const std::string written = read.get();
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    QCOMPARE(written, std::string(fromTheLoop ? "une ligne\n" : ""));
    QCOMPARE(said.starts_with("maladies: la connexion"), fromTheLoop);
  }

  void theStatusSaysWhenBytesWereLost_data() {
    QTest::addColumn<int>("loopStatus");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("status");
    QTest::newRow("a close, nothing lost") << 0 << 0 << 0;
    QTest::newRow("a close, bytes lost") << 0 << 12345 << 1;
    QTest::newRow("SIGTERM, nothing lost") << 128 + SIGTERM << 0 << 128 + SIGTERM;
    QTest::newRow("SIGINT, bytes lost") << 128 + SIGINT << 1 << 128 + SIGINT;
  }
  void theStatusSaysWhenBytesWereLost() {
    QFETCH(int, loopStatus);
    QFETCH(int, lost);
    QFETCH(int, status);
    QCOMPARE(maladies::EndStatus(loopStatus, static_cast<std::size_t>(lost)), status);
  }
};

QTEST_MAIN(ShutdownTest)
#include "shutdown_test.moc"
