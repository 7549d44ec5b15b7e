#include "ui/option_button.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace caldovan {
namespace {

class OptionButtonAccessible final : public QAccessibleWidget {
 public:
  explicit OptionButtonAccessible(OptionButton* button)
      : QAccessibleWidget(button, QAccessible::RadioButton) {}

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    s.checked = Button().isChecked();
    return s;
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Button().text();
    return QAccessibleWidget::text(t);
  }

  QStringList actionNames() const override {
    QStringList names = QAccessibleWidget::actionNames();
    if (Button().isEnabled()) names.prepend(pressAction());
    return names;
  }
  void doAction(const QString& action) override {
    if (action != pressAction()) {
      QAccessibleWidget::doAction(action);
    } else if (Button().isEnabled()) {
      Button().click();
    }
  }

 private:
  QAbstractButton& Button() const { return *static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* OptionButtonFactory(const QString& key, QObject* object) {
  if (key != QLatin1String(OptionButton::staticMetaObject.className())) return nullptr;
  return new OptionButtonAccessible(static_cast<OptionButton*>(object));
}

}  // namespace

OptionButton::OptionButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {
  static const bool installed = (QAccessible::installFactory(&OptionButtonFactory), true);
  (void)installed;
  setCheckable(true);
}

}  // namespace caldovan
