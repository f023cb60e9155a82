#include "base/Translation.h"

#include "base/Log.h"

#include <boost/locale/format.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <exception>
#include <locale>

namespace {

using Catalogue = boost::locale::message_format<char>;

// The text the global locale's catalogue gives for a message of its default domain, as Boost.Locale's own message
// finds it, but without copying the key: a missing context or plural is null; a text the catalogue lacks comes
// back as written (the plural by the English rule), converted to the locale's encoding (in `scratch` when that
// changes it; without a catalogue, only its ASCII characters are kept). The pointer lives until the locale
// changes or `scratch` is next written.
const char* lookUp(const char* context, const char* id, const char* plural, int count, std::string& scratch)
{
    if (*id == '\0')
        return "";
    const std::locale locale;
    const Catalogue* catalogue = std::has_facet<Catalogue>(locale) ? &std::use_facet<Catalogue>(locale) : nullptr;
    const char* translated = nullptr;
    if (catalogue != nullptr)
        translated = plural == nullptr ? catalogue->get(0, context, id) : catalogue->get(0, context, id, count);
    if (translated != nullptr)
        return translated;
    const char* english = plural == nullptr || count == 1 ? id : plural;
    if (catalogue != nullptr)
        return catalogue->convert(english, scratch);
    return boost::locale::details::string_cast_traits<char>::cast(english, scratch);
}

const char* orNull(const std::string& text)
{
    return text.empty() ? nullptr : text.c_str();
}

// The text of a message, in a string of its own.
std::string lookedUp(const char* context, const char* id, const char* plural, int count)
{
    std::string scratch;
    const char* translated = lookUp(context, id, plural, count, scratch);
    if (translated == scratch.c_str())
        return scratch;
    return translated;
}

} // namespace

std::string translate(const std::string& text)
{
    return lookedUp(nullptr, text.c_str(), nullptr, 1);
}

std::string translateInContext(const std::string& context, const std::string& text)
{
    return lookedUp(orNull(context), text.c_str(), nullptr, 1);
}

std::string translatePlural(const std::string& singular, const std::string& plural, int count)
{
    return lookedUp(nullptr, singular.c_str(), orNull(plural), count);
}

std::string translatePluralInContext(
    const std::string& context, const std::string& singular, const std::string& plural, int count)
{
    return lookedUp(orNull(context), singular.c_str(), orNull(plural), count);
}

void translateInto(std::string& into, const char* text)
{
    thread_local std::string scratch;
    into.assign(lookUp(nullptr, text, nullptr, 1, scratch));
}

void translatePluralInto(std::string& into, const char* singular, const char* plural, int count)
{
    thread_local std::string scratch;
    into.assign(lookUp(nullptr, singular, *plural == '\0' ? nullptr : plural, count, scratch));
}

std::string formatText(const std::string& pattern, std::initializer_list<std::string> arguments)
{
    try {
        boost::locale::format format(pattern);
        for (const std::string& argument : arguments)
            format % argument;
        return format.str();
    } catch (const std::exception& e) {
        LOG(L_WARNING) << "formatText: cannot format \"" << pattern << "\": " << e.what();
        return pattern;
    }
}

std::string translateFormat(const std::string& text, std::initializer_list<std::string> arguments)
{
    return formatText(translate(text), arguments);
}

bool installLanguage(const std::string& code)
{
    try {
        boost::locale::generator generator;
        generator.add_messages_path("./locales/");
        generator.add_messages_domain(code);
        std::locale::global(generator(code + ".UTF-8"));
        return true;
    } catch (const std::exception& e) {
        LOG(L_ERROR) << "installLanguage: cannot install the language " << code << ": " << e.what();
        return false;
    }
}
