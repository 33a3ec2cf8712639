#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the photo viewer loads for a stored file reference (see PhotoAddress for the rule).
class FullScreenPhotoState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString reference READ reference WRITE setReference NOTIFY changed)
    // Server base for relative references; the installation's default when empty.
    Q_PROPERTY(QString baseUrl READ baseUrl WRITE setBaseUrl NOTIFY changed)
    // The folder of photos saved by the app; the documents folder's offline photos by default.
    Q_PROPERTY(QString savedPhotosFolder READ savedPhotosFolder WRITE setSavedPhotosFolder NOTIFY changed)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText CONSTANT)

public:
    explicit FullScreenPhotoState(QObject* parent = nullptr);

    QString reference() const { return m_reference; }
    void setReference(const QString& reference);
    QString baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QString& baseUrl);
    QString savedPhotosFolder() const { return m_savedPhotosFolder; }
    void setSavedPhotosFolder(const QString& folder);

    QUrl source() const { return m_source; }
    bool allowed() const { return !m_source.isEmpty(); }
    static QString failureText() { return QStringLiteral("Nao foi possivel carregar a imagem"); }

Q_SIGNALS:
    void changed();

private:
    void update();

    QString m_reference;
    QString m_baseUrl;
    QString m_savedPhotosFolder;
    QUrl m_source;
};
