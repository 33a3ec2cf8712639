#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <vector>

namespace veloma::server {

// Writes JSON text straight into a byte buffer, for answers too large to build as a tree first.
// The output is byte for byte what Response::json prints for the same values (compact, keys in
// the order written, strings as UTF-8 with the same escapes, numbers in the same shortest form).
class JsonWriter
{
public:
    explicit JsonWriter(qsizetype reserve = 0);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // The key of the next value inside an object; keys are plain ASCII names.
    JsonWriter& key(const char* name);

    void value(qint64 v);
    void value(int v) { value(qint64(v)); }
    void value(double v);
    void value(bool v);
    void value(const char* v) = delete; // a text is UTF-8 bytes or a QString, never a bare pointer
    void text(QByteArrayView utf8);
    void text(const QString& v);
    void null();

    // Text already in JSON form (a whole value), for splicing a part written elsewhere.
    void raw(QByteArrayView json);

    QByteArrayView data() const { return QByteArrayView(m_out.constData(), m_size); }
    QByteArray take();

private:
    void separate();
    void escape(QByteArrayView utf8);
    // Room for n more bytes; the buffer grows geometrically and is cut to size by take().
    char* reserveMore(qsizetype n)
    {
        if (m_size + n > m_out.size())
            grow(n);
        return m_data + m_size;
    }
    void grow(qsizetype n);
    void put(char c) { *reserveMore(1) = c; ++m_size; }
    void put(const char* p, qsizetype n)
    {
        if (n <= 0)
            return;
        std::memcpy(reserveMore(n), p, size_t(n));
        m_size += n;
    }

    QByteArray m_out;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    std::vector<char> m_first;   // per open container: nothing written in it yet
    bool m_afterKey = false;
};

} // namespace veloma::server
