#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QString>
#include <optional>

class ImageCapture;

// One photo a form needs (an odometer, a receipt): picked from the device's image capture, prepared
// off the UI thread (upright, scaled, JPEG), kept as bytes with a data: preview for the form. A
// cancelled or unreadable pick keeps the previous photo.
class PhotoCapture : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page state owns its photos")
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    // A data: address of the photo, empty without one.
    Q_PROPERTY(QString preview READ preview NOTIFY photoChanged)
    // A photo is being picked or prepared.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    enum class Outcome
    {
        Taken,
        Cancelled,
        Unreadable,
        // No image capture, or a pick already under way.
        Unavailable
    };

    // title: the caption of the device's camera or file chooser.
    explicit PhotoCapture(QString title, QObject* parent = nullptr);

    static QString unreadableText() { return QStringLiteral("A imagem escolhida nao pode ser lida. Tente outra foto."); }
    static QString previewOf(const QByteArray& jpeg);

    void setCapture(ImageCapture* capture) { m_capture = capture; }
    QString title() const { return m_title; }

    bool hasPhoto() const { return m_bytes.has_value(); }
    QString preview() const { return m_bytes ? previewOf(*m_bytes) : QString(); }
    bool busy() const { return m_busy; }
    const std::optional<QByteArray>& bytes() const { return m_bytes; }
    // Sets the prepared bytes (a test, or a photo kept elsewhere); none clears.
    void setBytes(std::optional<QByteArray> bytes);
    void clear() { setBytes(std::nullopt); }

    // Picks and prepares a photo; an unreadable one also sends failed(unreadableText()).
    Q_INVOKABLE void pick();
    QCoro::Task<Outcome> pickTask();

Q_SIGNALS:
    void photoChanged();
    void busyChanged();
    void failed(const QString& text);

private:
    void setBusy(bool busy);

    QString m_title;
    ImageCapture* m_capture = nullptr;
    std::optional<QByteArray> m_bytes;
    bool m_busy = false;
};
