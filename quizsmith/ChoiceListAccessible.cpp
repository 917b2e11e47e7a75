/*
 * Gives drop-down lists an accessibility interface of their own through a factory registered with
 * Qt. The factory answers for the class name QComboBox and returns null for other names, which
 * leaves those objects to Qt's other factories. The interface stores no state of its own: name,
 * value, children and actions are read from the widget at each call.
 */
#include "ChoiceListAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

// The list's interface as Qt's own, with its name and value apart: the entries' view is its first
// child, the text box of an editable list the second; its actions open and close the entries.
class ChoiceListInterface : public QAccessibleWidget {
public:
    explicit ChoiceListInterface(QComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // A list without an accessible name gives its entry as both name and value.
        if (kind == QAccessible::Value || (kind == QAccessible::Name && list()->accessibleName().isEmpty()))
            return list()->isEditable() ? list()->lineEdit()->text() : list()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // Must agree with child() and indexOfChild(): index 1 exists only while the list is editable.
    int childCount() const override { return list()->isEditable() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child == nullptr)
            return -1;
        if (child->object() == list()->view())
            return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = list()->view()->isVisible();
        state.editable = list()->isEditable();
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return QAccessibleWidget::doAction(action);
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *choiceListInterface(const QString &className, QObject *object)
{
    // Qt asks with the object's own class name first and then with those of its base classes, so a
    // subclass of QComboBox can arrive here too.
    if (className != QLatin1String("QComboBox") || !object->isWidgetType())
        return nullptr;
    return new ChoiceListInterface(static_cast<QComboBox *>(object));
}

} // namespace

void nameChoiceListsByTheirAccessibleName()
{
    // The static is initialised once, so the factory is installed a single time however many
    // windows call this. The comma gives the void call a value to store.
    static const bool installed = (QAccessible::installFactory(choiceListInterface), true);
    Q_UNUSED(installed);
}
