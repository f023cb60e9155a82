#pragma once

#include <initializer_list>
#include <string>

// The translation layer. Every player-visible text is written in English in the code and passed through
// here: the message catalogue of the chosen language (installed as the process-wide locale when the
// language is set) gives its translation, and a text without a translation comes back unchanged.
// Placeholders are "{1}", "{2}", "{3}" ..., filled by formatText.

// The translation of an English text.
std::string translate(const std::string& text);
// The translation of a text within a context (the same English text may translate differently by context).
std::string translateInContext(const std::string& context, const std::string& text);
// The translation of a singular/plural pair, chosen for the count by the language's plural rule.
std::string translatePlural(const std::string& singular, const std::string& plural, int count);
std::string translatePluralInContext(
    const std::string& context, const std::string& singular, const std::string& plural, int count);
// translate and translatePlural written into a string the caller keeps: its memory is used again, so a text
// translated again and again into the same string costs no allocation once the string is long enough.
void translateInto(std::string& into, const char* text);
void translatePluralInto(std::string& into, const char* singular, const char* plural, int count);

// Fills the placeholders "{1}", "{2}", ... of a (translated) pattern with the arguments in order. A pattern
// the formatter cannot read is logged and returned as it is.
std::string formatText(const std::string& pattern, std::initializer_list<std::string> arguments);
// translate, then formatText.
std::string translateFormat(const std::string& text, std::initializer_list<std::string> arguments);

// Marks an English text kept aside (in a table, or for a log line) and translated where it is shown, by
// translate(text): the text itself, at compile time. The catalogue tests find the texts so marked.
constexpr const char* translatable(const char* text)
{
    return text;
}

// Installs the message catalogue of a language as the process-wide locale: a fresh Boost.Locale generator
// with the messages path "./locales/" and the domain named like the code, generating the locale
// code + ".UTF-8" ("de", "de.UTF-8"). A missing catalogue leaves texts untranslated; false (logged) when
// the locale cannot be generated, and the previous locale then stays.
bool installLanguage(const std::string& code);
