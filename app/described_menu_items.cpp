#include "app/described_menu_items.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QWindow>

namespace maladies {

namespace {

// A menu item as Qt shows one on the accessibility bus, with a description.
class DescribedMenuItem final : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  DescribedMenuItem(QMenu* menu, QAction* item) : menu_(menu), item_(item) {}

  // Both pointers turn null when their object is destroyed. text, rect, state and doAction
  // dereference them unchecked, so validity has to be asked first.
  bool isValid() const override { return menu_ && item_; }
  QObject* object() const override { return item_; }
  QWindow* window() const override { return menu_->windowHandle(); }

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(menu_);
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  // No caption of ours marks a mnemonic with "&", so the caption is the name as it shows.
  QString text(QAccessible::Text text) const override {
    switch (text) {
      case QAccessible::Name:
        return item_->text();
      case QAccessible::Description:
        return item_->statusTip();
      default:
        return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  // actionGeometry is relative to the menu, while accessibility wants screen coordinates: an item
  // at (4, 30) in a menu whose corner is at (200, 150) gives (204, 180).
  QRect rect() const override {
    return menu_->actionGeometry(item_).translated(menu_->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::Role role() const override { return QAccessible::MenuItem; }

  QAccessible::State state() const override {
    QAccessible::State state;
    // An action stays visible by its own flag while its menu is closed, so both are checked.
    state.invisible = !menu_->isVisible() || !item_->isVisible();
    state.focused = menu_->activeAction() == item_;
    state.hotTracked = menu_->style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, menu_);
    state.disabled = !item_->isEnabled();
    return state;
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The cast has to come before the conversion to void*, because this second base lies at its
    // own offset inside the object.
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

  // As a click on the item does: the menu closes, then the item's command runs, once the bus
  // has its answer: a command may open a box, which waits for the user, and the screen reader
  // that pressed the item would wait with it, reading nothing of the box.
  void doAction(const QString& action) override {
    if (action != pressAction() || !item_->isEnabled()) return;
    menu_->hide();
    QMetaObject::invokeMethod(item_, &QAction::trigger, Qt::QueuedConnection);
  }

 private:
  QPointer<QMenu> menu_;
  QPointer<QAction> item_;
};

// Qt tries the class names up an object's inheritance chain, so a subclass of QAction also arrives
// here as "QAction"; the name check is what makes the static_cast valid.
QAccessibleInterface* DescribedItemOf(const QString& className, QObject* object) {
  if (className != QLatin1String("QAction")) return nullptr;
  auto* item = static_cast<QAction*>(object);
  if (item->statusTip().isEmpty()) return nullptr;
  for (QObject* owner : item->associatedObjects()) {
    if (auto* menu = qobject_cast<QMenu*>(owner)) return new DescribedMenuItem(menu, item);
  }
  return nullptr;
}

}  // namespace

void DescribeMenuItems() {
  // The static initialiser runs once, so further windows do not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(DescribedItemOf);
    return true;
  }();
  (void)installed;
}

}  // namespace maladies
