#include "base/Translation.h"

#include "base/Log.h"

#include <boost/locale/format.hpp>
#include <boost/locale/generator.hpp>
#include <boost/locale/message.hpp>

#include <exception>
#include <locale>

std::string translate(const std::string& text)
{
    return boost::locale::translate(text).str();
}

std::string translateInContext(const std::string& context, const std::string& text)
{
    return boost::locale::translate(context, text).str();
}

std::string translatePlural(const std::string& singular, const std::string& plural, int count)
{
    return boost::locale::translate(singular, plural, count).str();
}

std::string translatePluralInContext(
    const std::string& context, const std::string& singular, const std::string& plural, int count)
{
    return boost::locale::translate(context, singular, plural, count).str();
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
