/*
 * Lets the user choose one existing image file and returns its bytes. pickImage opens a
 * QFileDialog without blocking and suspends on DialogClosed. That awaiter hears the dialog's
 * finished and destroyed signals through a private context object, then resumes the coroutine from
 * a queued call. A shared flag keeps that call from resuming once the awaiter is destroyed.
 */
#include "platform/qt_image_capture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>
#include <coroutine>
#include <memory>

namespace {

// Waits until the chooser closes (or is destroyed with the application). Resumes from the event
// loop, never inside the dialog's own signal.
class DialogClosed
{
public:
    explicit DialogClosed(QDialog* dialog) : m_dialog(dialog) {}
    // Moved only before the wait starts (the connections made then capture this object).
    DialogClosed(DialogClosed&&) = default;
    DialogClosed& operator=(DialogClosed&&) = delete;
    // Clearing the flag cancels a resume still queued when the frame holding this awaiter goes
    // first.
    ~DialogClosed()
    {
        if (m_alive)
            *m_alive = false;
    }

    // With the dialog already gone there is no wait, and await_resume returns Rejected.
    bool await_ready() const noexcept { return m_dialog.isNull(); }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        m_awaiting = awaiting;
        m_context = std::make_unique<QObject>();
        // Connections hang on m_context rather than this. Resetting it in await_resume disconnects
        // them, so a later signal cannot reach a destroyed awaiter.
        QObject::connect(m_dialog, &QDialog::finished, m_context.get(),
                         [this](int result) { finish(result); });
        QObject::connect(m_dialog, &QObject::destroyed, m_context.get(),
                         [this] { finish(QDialog::Rejected); });
        m_dialog->open();
    }

    int await_resume()
    {
        m_context.reset();
        return m_result;
    }

private:
    void finish(int result)
    {
        // A dialog that finishes and is then destroyed reports twice; only the first result is
        // kept.
        if (m_done)
            return;
        m_done = true;
        m_result = result;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [handle = m_awaiting, alive = m_alive] {
                if (*alive)
                    handle.resume();
            },
            Qt::QueuedConnection);
    }

    QPointer<QDialog> m_dialog;
    std::unique_ptr<QObject> m_context;
    std::coroutine_handle<> m_awaiting;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_done = false;
    int m_result = QDialog::Rejected;
};

} // namespace

QString QtImageCapture::fileFilter()
{
    return QStringLiteral("Imagens (*.jpg *.jpeg *.png)");
}

QCoro::Task<std::optional<QByteArray>> QtImageCapture::pickImage(QString title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(
        nullptr, title, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), fileFilter());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    const int result = co_await DialogClosed(dialog);
    // The dialog may be deleted while open; then there is no selection to read.
    if (!dialog)
        co_return std::nullopt;
    const QStringList chosen = dialog->selectedFiles();
    // selectedFiles is read before deleteLater schedules the deletion.
    dialog->deleteLater();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    QFile file(chosen.constFirst());
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    QByteArray bytes = file.readAll();
    // An empty file is treated like no choice.
    if (bytes.isEmpty())
        co_return std::nullopt;
    co_return bytes;
}
