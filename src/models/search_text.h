#pragma once

#include <QString>
#include <initializer_list>

// How every search of the app compares texts: blanks around removed, accents dropped and case folded,
// so "sao jose" finds "São José". A query made only of digits and document or plate punctuation
// also matches the digits (and letters) of CNPJs, CPFs and plates typed with or without punctuation.
namespace SearchText {

// The folded form of a text: trimmed, without accents, case folded.
QString fold(const QString& text);
// Letters and digits only, folded ("ABC-1D23" -> "abc1d23", "12.345.678/0001-90" -> "12345678000190").
QString compact(const QString& text);
// Whether the query (as typed) is found in any of the texts; an empty query matches everything.
bool matches(const QString& query, std::initializer_list<QString> texts);
// Whether a folded query is found in any of the texts. Texts in `codes` (CNPJ, CPF, plates) also
// match by their letters and digits alone when the query looks like a code (digits, letters and
// ". / - " only, with at least one digit).
bool matches(const QString& query, std::initializer_list<QString> texts, std::initializer_list<QString> codes);

} // namespace SearchText
