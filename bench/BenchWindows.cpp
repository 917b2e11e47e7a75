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
    explicit PaintWatch(QWidget &window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    ~PaintWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    PaintWatch(const PaintWatch &) = delete;
    PaintWatch &operator=(const PaintWatch &) = delete;

    // A paint runs the whole repaint of the window at once, so the window is complete when the
    // event loop returns from it.
    void Wait() const
    {
        QElapsedTimer waited;
        waited.start();
        while (!painted_) {
            if (waited.elapsed() > PaintTimeoutMs)
                throw std::runtime_error("the window was not painted");
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()
            && static_cast<QWidget *>(object)->window() == &window_)
            painted_ = true;
        return false;
    }

private:
    QWidget &window_;
    bool painted_ = false;
};

} // namespace

void QuietMessages::Inform(const QString &text)
{
    ++Count;
    Last = text;
}

bool QuietMessages::Ask(const QString &text)
{
    ++Count;
    Last = text;
    return false;
}

void ShowUntilPainted(QWidget &window)
{
    const PaintWatch watch(window);
    window.show();
    watch.Wait();
}

void WaitUntilPainted(QWidget &window)
{
    const PaintWatch watch(window);
    watch.Wait();
}

void UseOffscreenByDefault()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace Bench
