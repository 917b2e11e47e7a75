/*
 * Gives a window its frame: a menu bar, an area of fixed preferred size below it, and keyboard
 * access to context menus. The area and the menu bar meet in one layout on the window, which
 * derives the window's size from both. The menus take finished actions from the caller and add
 * Quit and About. The window must already have its title when the menus are filled, and the
 * messages must outlive it.
 */
#include "WindowMenus.h"

#include "Messages.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLayout>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// Its size is the layout's; the window takes it, with the menu bar's height in the window's font,
// when it is first shown.
class ClientArea : public QWidget {
public:
    ClientArea(QWidget &window, QSize size)
        : QWidget(&window)
        , m_size(size)
    {
        setObjectName(QStringLiteral("ClientArea"));
    }

    // With no margins or spacing, the window's preferred size is this plus the menu bar's height:
    // a 400 by 300 area under a bar 22 high gives 400 by 322.
    QSize sizeHint() const override { return m_size; }

private:
    const QSize m_size;
};

} // namespace

QWidget *newClientArea(QWidget &window, QMenuBar &menuBar, QSize clientSize, WindowBorder border)
{
    auto *const clientArea = new ClientArea(window, clientSize);
    auto *const layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(&menuBar);
    layout->addWidget(clientArea, 1);
    // A sizable window may be made smaller than its controls; nothing follows a resize.
    layout->setSizeConstraint(border == WindowBorder::Fixed ? QLayout::SetFixedSize
                                                            : QLayout::SetNoConstraint);
    return clientArea;
}

void fillMenuBar(QMenuBar &menuBar, QWidget &window, const QList<QAction *> &commands, Messages &messages,
                 const QList<QAction *> &editCommands)
{
    QMenu *const file = menuBar.addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    file->addActions(commands);
    file->addSeparator();
    QAction *const quit = file->addAction(QStringLiteral("&Quit"));
    quit->setObjectName(QStringLiteral("Quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Going through close() lets the window's closeEvent run, and refuse, as it can for the close
    // button.
    QObject::connect(quit, &QAction::triggered, &window, &QWidget::close);

    if (!editCommands.isEmpty()) {
        QMenu *const edit = menuBar.addMenu(QStringLiteral("&Edit"));
        edit->setObjectName(QStringLiteral("EditMenu"));
        edit->addActions(editCommands);
    }

    QMenu *const help = menuBar.addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    // Read once and copied into the handler, so a later change of title doesn't reach About.
    const QString program = window.windowTitle();
    QAction *const about = help->addAction(QStringLiteral("&About %1").arg(program));
    about->setObjectName(QStringLiteral("About"));
    QObject::connect(about, &QAction::triggered, &window, [program, &messages] {
        messages.inform(QStringLiteral("%1 %2\n\nPart of the exam suite: Questionnaire takes the exams, "
                                       "Resultor shows their results, Quizsmith edits the questions.")
                            .arg(program, QStringLiteral(EXAM_SUITE_VERSION)));
    });
}

void openContextMenuFromKeyboard(QWidget &window)
{
    // A shortcut rather than an action, which the window's menu would list.
    auto *const open = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &window);
    open->setObjectName(QStringLiteral("OpenContextMenu"));
    QObject::connect(open, &QShortcut::activated, &window, [&window] {
        // Without a focused widget, or with the focus in another window, isAncestorOf is false and
        // the window itself is the target.
        QWidget *const target =
            window.isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : &window;
        const QPoint centre = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, centre, target->mapToGlobal(centre));
        // Sent synchronously, so the event can live on the stack. A control that ignores it leaves
        // it to its parent.
        QApplication::sendEvent(target, &event);
    });
}
