// veloma-nfce TEXT|IMAGE-FILE
// Prints the receipt data of a QR code's text, or of the first receipt code in a picture, as one
// JSON line: {"totalValue": 12.5, "accessKey": "...", "cnpj": "..."} (null where absent).
// Exit status: 0 with a receipt, 1 without one, 2 on a usage error.
#include "data/qr_reader.h"
#include "models/json.h"
#include "models/nfe_data.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

Json textOrNull(const QString& text)
{
    return text.isEmpty() ? Json(nullptr) : Json(text.toStdString());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2 || args.at(1).isEmpty()) {
        std::fprintf(stderr, "usage: veloma-nfce TEXT|IMAGE-FILE\n");
        return 2;
    }
    const QString& input = args.at(1);

    std::optional<NfeData> data;
    if (QFileInfo(input).isFile()) {
        QFile file(input);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "veloma-nfce: cannot read %s\n", qPrintable(input));
            return 2;
        }
        data = QCoro::waitFor(QrReader::readNfceFromBytes(file.readAll()));
    } else {
        data = NfeData::parse(input);
    }

    Json out = Json::object();
    out["totalValue"] = data && data->totalValue() ? Json(*data->totalValue()) : Json(nullptr);
    out["accessKey"] = textOrNull(data ? data->accessKey() : QString());
    out["cnpj"] = textOrNull(data ? data->cnpj() : QString());
    std::printf("%s\n", out.dump().c_str());
    return data ? 0 : 1;
}
