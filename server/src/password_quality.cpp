#include "password_quality.h"

#include <pwquality.h>

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace veloma::server {

namespace {

// Similar enough to be refused: the new password must bring at least this many characters that
// the previous one does not have.
constexpr int kMinNewCharacters = 3;
// Words of the owner's name and e-mail this long or longer may not appear in the password.
constexpr int kMinOwnerWord = 4;

struct SettingsFree
{
    void operator()(pwquality_settings_t* s) const { pwquality_free_settings(s); }
};

QString tooShortText(int minLength)
{
    return minLength >= kMinAdminPasswordLength
               ? QStringLiteral("A senha de um administrador deve ter pelo menos %1 caracteres.").arg(minLength)
               : QStringLiteral("A senha deve ter pelo menos %1 caracteres.").arg(minLength);
}

// Words of the owner's name and e-mail (the local part and the domain's first label) that the
// password may not contain, for the checker's list of forbidden words.
QString ownerWords(const PasswordOwner& owner)
{
    QStringList words;
    static const QRegularExpression separators(QStringLiteral("[^\\w]+"));
    const QString local = owner.email.section(QLatin1Char('@'), 0, 0);
    const QString domain = owner.email.section(QLatin1Char('@'), 1).section(QLatin1Char('.'), 0, 0);
    for (const QString& text : {owner.name, local, domain}) {
        for (const QString& word : text.toLower().split(separators, Qt::SkipEmptyParts)) {
            // Numbers are no part of a name anyone guesses from it.
            static const QRegularExpression digits(QStringLiteral("^\\d+$"));
            if (word.size() >= kMinOwnerWord && !digits.match(word).hasMatch() && !words.contains(word))
                words.append(word);
        }
    }
    return words.join(QLatin1Char(' '));
}

} // namespace

QString passwordErrorText(int code, const QString& cracklibReason, int minLength)
{
    switch (code) {
    case PWQ_ERROR_MIN_LENGTH:
        return tooShortText(minLength);
    case PWQ_ERROR_EMPTY_PASSWORD:
        return QStringLiteral("Informe a nova senha.");
    case PWQ_ERROR_SAME_PASSWORD:
        return QStringLiteral("A nova senha deve ser diferente da senha atual.");
    case PWQ_ERROR_TOO_SIMILAR:
    case PWQ_ERROR_CASE_CHANGES_ONLY:
    case PWQ_ERROR_ROTATED:
        return QStringLiteral("A nova senha e muito parecida com a senha atual.");
    case PWQ_ERROR_PALINDROME:
        return QStringLiteral("A senha nao pode ser um palindromo.");
    case PWQ_ERROR_USER_CHECK:
    case PWQ_ERROR_GECOS_CHECK:
    case PWQ_ERROR_BAD_WORDS:
        return QStringLiteral("A senha nao pode conter o nome ou o email do usuario.");
    case PWQ_ERROR_MIN_DIGITS:
    case PWQ_ERROR_MIN_UPPERS:
    case PWQ_ERROR_MIN_LOWERS:
    case PWQ_ERROR_MIN_OTHERS:
    case PWQ_ERROR_MIN_CLASSES:
        return QStringLiteral("A senha deve misturar letras maiusculas, minusculas, numeros e simbolos.");
    case PWQ_ERROR_MAX_CONSECUTIVE:
    case PWQ_ERROR_MAX_CLASS_REPEAT:
    case PWQ_ERROR_MAX_SEQUENCE:
        return QStringLiteral("A senha repete caracteres ou segue uma sequencia.");
    case PWQ_ERROR_CRACKLIB_CHECK:
        // cracklib answers with fixed English sentences.
        if (cracklibReason.contains(QLatin1String("dictionary word")))
            return QStringLiteral("A senha e baseada em uma palavra de dicionario.");
        if (cracklibReason.contains(QLatin1String("simplistic")) || cracklibReason.contains(QLatin1String("Insurance")))
            return QStringLiteral("A senha e simples demais: evite sequencias e padroes previsiveis.");
        if (cracklibReason.contains(QLatin1String("DIFFERENT")))
            return QStringLiteral("A senha tem poucos caracteres diferentes.");
        if (cracklibReason.contains(QLatin1String("short")))
            return tooShortText(minLength);
        if (cracklibReason.contains(QLatin1String("whitespace")))
            return QStringLiteral("A senha nao pode ter apenas espacos.");
        if (cracklibReason.contains(QLatin1String("username")) || cracklibReason.contains(QLatin1String("password entry")))
            return QStringLiteral("A senha nao pode conter o nome ou o email do usuario.");
        return QStringLiteral("A senha e baseada em uma palavra de dicionario.");
    default:
        return QStringLiteral("Senha fraca. Escolha uma senha mais dificil de adivinhar.");
    }
}

std::optional<QString> passwordRefusal(const QString& password, const PasswordOwner& owner)
{
    const int minLength = owner.administrator ? kMinAdminPasswordLength : kMinPasswordLength;
    // Counted in characters; the checker below counts bytes of UTF-8.
    if (password.trimmed().isEmpty() || password.size() < minLength)
        return tooShortText(minLength);
    if (password.size() > kMaxPasswordLength)
        return QStringLiteral("A senha deve ter no maximo %1 caracteres.").arg(kMaxPasswordLength);

    // The defaults, not the host's /etc/security/pwquality.conf: the rule is the service's, the
    // same on every installation.
    std::unique_ptr<pwquality_settings_t, SettingsFree> settings(pwquality_default_settings());
    if (!settings)
        throw std::runtime_error("password checker: out of memory");
    pwquality_set_int_value(settings.get(), PWQ_SETTING_MIN_LENGTH, minLength);
    pwquality_set_int_value(settings.get(), PWQ_SETTING_DIFF_OK, kMinNewCharacters);
    pwquality_set_int_value(settings.get(), PWQ_SETTING_DICT_CHECK, 1);
    pwquality_set_int_value(settings.get(), PWQ_SETTING_USER_CHECK, 1);
    const QByteArray words = ownerWords(owner).toUtf8();
    if (!words.isEmpty())
        pwquality_set_str_value(settings.get(), PWQ_SETTING_BAD_WORDS, words.constData());

    const QByteArray pw = password.toUtf8();
    const QByteArray previous = owner.previousPassword.toUtf8();
    const QByteArray user = owner.email.section(QLatin1Char('@'), 0, 0).toLower().toUtf8();
    void* auxerror = nullptr;
    const int score = pwquality_check(settings.get(), pw.constData(), previous.isEmpty() ? nullptr : previous.constData(),
                                      user.isEmpty() ? nullptr : user.constData(), &auxerror);
    if (score >= 0)
        return std::nullopt;
    QString reason;
    if (score == PWQ_ERROR_CRACKLIB_CHECK && auxerror)
        reason = QString::fromUtf8(static_cast<const char*>(auxerror));   // a static text of cracklib
    // Formatting the error releases whatever auxiliary text the library allocated for it.
    char unused[256];
    pwquality_strerror(unused, sizeof unused, score, auxerror);
    if (score == PWQ_ERROR_CRACKLIB_CHECK && reason.contains(QLatin1String("dictionary"), Qt::CaseInsensitive)
        && reason.contains(QLatin1String("error"), Qt::CaseInsensitive))
        throw std::runtime_error("password checker: cannot load the cracklib dictionary (install cracklib-runtime)");
    if (score == PWQ_ERROR_MEM_ALLOC || score == PWQ_ERROR_FATAL_FAILURE)
        throw std::runtime_error("password checker failed");
    return passwordErrorText(score, reason, minLength);
}

} // namespace veloma::server
