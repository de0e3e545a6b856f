/*
 * Installs an accessibility factory that wraps the skin's PictureButton, btn and tavSlider objects
 * in interfaces of their own. The factory matches by class name only, and any other object gets
 * nullptr, leaving it to the toolkit. The button interface reports a name, a checked state for
 * toggling controls and a press action. The slider interface adds the value interface, reading the
 * tavSlider's value and range and stepping it to values set by assistive tools.
 */
#include "skin/SkinAccessibility.h"

#include "skin/PictureButton.h"
#include "skin/btn.h"
#include "skin/tavSlider.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace vd::skin {

namespace {

// A name from the control's accessible name, else its tool tip.
QString nameOf(const QWidget* w) {
    // An empty accessible name falls back to the tool tip, so a picture-only control still gets a
    // name.
    return w->accessibleName().isEmpty() ? w->toolTip() : w->accessibleName();
}

class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QWidget* w, QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return nameOf(widget());
        case QAccessible::Description:
            return widget()->accessibleDescription();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Focusable follows the enabled state, so a disabled control is not offered for focus.
        s.focusable = widget()->isEnabled();
        // A btn with a nonzero Style counts as a toggle, checked while its Value is nonzero.
        if (auto* b = qobject_cast<btn*>(widget()); b && b->Style() != 0) {
            s.checkable = true;
            s.checked = b->Value() != 0;
        }
        if (auto* p = qobject_cast<PictureButton*>(widget()); p && p->isCheckable()) {
            s.checkable = true;
            s.checked = p->isChecked();
        }
        return s;
    }
    QStringList actionNames() const override {
        // Press is listed first, ahead of the base class's actions.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // Actions other than press go to the base class.
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // A PictureButton is clicked directly; a btn is pressed through its keyboard path, and
        // only while enabled.
        if (auto* p = qobject_cast<PictureButton*>(widget()))
            p->click();
        else if (auto* b = qobject_cast<btn*>(widget()); b && b->isEnabled())
            b->pressByKeyboard();
    }
};

class SliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderAccessible(tavSlider* s) : QAccessibleWidget(s, QAccessible::Slider) {}

    // Without this the toolkit would not find the value interface this class inherits.
    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return nameOf(widget());
        if (t == QAccessible::Value)
            return QString::number(slider()->Value());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return slider()->Value(); }
    // The value from the assistive tool is converted to int and goes through stepTo.
    void setCurrentValue(const QVariant& value) override { slider()->stepTo(value.toInt()); }
    QVariant maximumValue() const override { return slider()->model().Max(); }
    QVariant minimumValue() const override { return slider()->model().min(); }
    // One unit of value is the smallest step.
    QVariant minimumStepSize() const override { return 1; }

private:
    tavSlider* slider() const { return static_cast<tavSlider*>(widget()); }
};

QAccessibleInterface* skinFactory(const QString& className, QObject* object) {
    // The toolkit asks once for each class of the object, the most derived first, by its name.
    // The name decides, so nothing of an object that is not the skin's is touched: the browser
    // engine asks about objects of its own that cannot be looked into at that moment.
    if (!object)
        return nullptr;
    if (className == QLatin1String(PictureButton::staticMetaObject.className()))
        return new ButtonAccessible(static_cast<PictureButton*>(object));
    if (className == QLatin1String(btn::staticMetaObject.className()))
        return new ButtonAccessible(static_cast<btn*>(object));
    if (className == QLatin1String(tavSlider::staticMetaObject.className()))
        return new SliderAccessible(static_cast<tavSlider*>(object));
    return nullptr;
}

} // namespace

void installSkinAccessibility() {
    // The function-local static is initialised on the first call only, so later calls do not
    // install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(skinFactory);
        return true;
    }();
    (void)installed;
}

} // namespace vd::skin
