// The text of any QR code the camera reads, as a receipt address.

#include "fuzz_support.h"

#include "models/nfe_data.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Invalid UTF-8 becomes replacement characters, so every byte sequence reaches the parser as
    // some text.
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    const auto nfe = NfeData::parse(text);
    if (!nfe)
        return 0;
    if (nfe->hasTotal()) {
        const double total = nfe->totalValueVariant().toDouble();
        fuzz::check(std::isfinite(total) && total >= 0.0, "a receipt total that is not a non-negative amount");
    }
    // The remaining getters are called only so their code runs on every parsed receipt.
    const QString key = nfe->accessKey();
    // An empty key passes; any other key must have exactly 44 characters.
    fuzz::check(key.isEmpty() || key.size() == 44, "an access key that is not 44 digits");
    (void)nfe->totalText();
    (void)nfe->cnpj();
    return 0;
}
