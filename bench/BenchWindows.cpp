#include "BenchWindows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

#include <stdexcept>

namespace Bench {

namespace {

constexpr qint64 PaintTimeoutMs = 10000;

// Notes the first paint of any widget of one window while it is alive.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget &window)
        : m_window(window)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    // A paint runs the whole repaint of the window at once, so the window is complete when the
    // event loop returns from it.
    void wait() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_painted) {
            if (waited.elapsed() > PaintTimeoutMs)
                throw std::runtime_error("the window was not painted");
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && static_cast<QWidget *>(object)->window() == &m_window)
            m_painted = true;
        return false;
    }

private:
    QWidget &m_window;
    bool m_painted = false;
};

} // namespace

void QuietMessages::inform(const QString &text)
{
    ++count;
    last = text;
}

bool QuietMessages::ask(const QString &text)
{
    ++count;
    last = text;
    return false;
}

void showUntilPainted(QWidget &window)
{
    const PaintWatch watch(window);
    window.show();
    watch.wait();
}

void waitUntilPainted(QWidget &window)
{
    const PaintWatch watch(window);
    watch.wait();
}

void useOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace Bench
