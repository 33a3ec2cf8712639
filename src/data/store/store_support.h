#pragma once

// Helpers shared by the store's area files; not part of the store's interface.

#include "data/api_exception.h"
#include "data/api_service.h"
#include "data/coro_support.h"
#include "models/json.h"
#include "models/json_read.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <type_traits>
#include <vector>

namespace store_support {

inline bool isAuthFailure(const ApiException& e)
{
    return e.statusCode() == 401 || e.statusCode() == 403;
}

// An array answer as it is; a paging object's `content` (an array, or null for none); anything
// else is no list. A view into the answer, not a copy (a thousand records are read straight from it).
inline const Json& extractList(const Json& answer)
{
    static const Json none = Json::array();
    if (answer.is_array())
        return answer;
    if (answer.is_object()) {
        const auto it = answer.find("content");
        if (it != answer.end()) {
            if (it->is_null())
                return none;
            if (!it->is_array())
                throw RecordFormatError("content: expected an array");
            return *it;
        }
    }
    return none;
}

inline const Json& requireArray(const Json& answer)
{
    if (!answer.is_array())
        throw RecordFormatError("expected an array");
    return answer;
}

template<typename Record>
QList<Record> buildList(const Json& array)
{
    QList<Record> list;
    list.reserve(qsizetype(array.size()));
    for (const Json& item : array)
        list.append(Record::fromJson(item));
    return list;
}

template<typename T>
Json orNull(const std::optional<T>& value)
{
    if (!value)
        return nullptr;
    if constexpr (std::is_same_v<T, QString>)
        return JsonWrite::text(*value);
    else
        return *value;
}

inline Json text(const QString& s)
{
    return JsonWrite::text(s);
}

inline QString newClientId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

inline RequestOptions withKey(const QString& key)
{
    RequestOptions options;
    options.idempotencyKey = key;
    return options;
}

using coro_support::awaitAll;
using coro_support::detached;

} // namespace store_support
