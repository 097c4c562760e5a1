// The benchmarks' skeleton window is Form1Window shown bare; the program shows TForm1, which adds
// the commands. Whatever TForm1 adds, no control or menu may differ from the skeleton's, or the
// skeleton would no longer be the window's baseline.
#include <QAction>
#include <QApplication>
#include <QTest>
#include <typeinfo>

#include "app/form1_window.h"
#include "app/program_state.h"
#include "app/tform1.h"
#include "search/console.h"

namespace {

QString Rect(const QRect& bounds) {
  return QString("%1,%2 %3x%4")
      .arg(bounds.x())
      .arg(bounds.y())
      .arg(bounds.width())
      .arg(bounds.height());
}

// The form, then every widget and menu item in it in the order they were made: its kind, name,
// parent, bounds, caption and what a screen reader reads of it. Any other object, such as a
// field's validator, is behaviour and shows nothing.
QStringList Controls(const QWidget& form) {
  QStringList lines;
  const auto add = [&](const char* kind, const QObject& object, const QString& details) {
    lines << QString("%1 %2 in %3: %4")
                 .arg(kind, object.objectName(),
                      object.parent() ? object.parent()->objectName() : "-", details);
  };
  const auto widget = [&](const char* kind, const QWidget& control) {
    add(kind, control,
        QString("%1 «%2» «%3» «%4» «%5» %6 %7")
            .arg(Rect(control.geometry()), control.property("text").toString(),
                 control.windowTitle(), control.accessibleName(), control.accessibleDescription(),
                 control.font().toString(), control.isVisibleTo(&form) ? "shown" : "hidden"));
  };
  widget("form", form);
  for (const QObject* child : form.findChildren<QObject*>()) {
    if (const auto* control = qobject_cast<const QWidget*>(child)) {
      widget(typeid(*control).name(), *control);
    } else if (const auto* item = qobject_cast<const QAction*>(child)) {
      add(typeid(*item).name(), *item,
          QString("«%1» «%2» «%3»").arg(item->text(), item->statusTip(), item->toolTip()));
    }
  }
  return lines;
}

}  // namespace

class SkeletonControlsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void theWindowHasTheSkeletonsControls() {
    maladies::ProgramState state;
    maladies::StringConsole console;
    const maladies::TForm1 window(state, console);
    const maladies::Form1Window skeleton;
    const QStringList controls = Controls(skeleton);
    // 15 controls, 3 menus and their 8 items: an empty walk would compare equal too.
    QVERIFY2(controls.size() > 26, qPrintable(controls.join('\n')));
    QCOMPARE(Controls(window), controls);
  }
};

QTEST_MAIN(SkeletonControlsTest)
#include "skeleton_controls_test.moc"
