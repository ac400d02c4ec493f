// Message templates with numbered placeholders ({0}, {1}, ...), in UTF-16 and in
// UTF-8. Every message of the REST client is built with them.
//
// A placeholder is "{", decimal digits N, "}"; it is replaced by parameter N.
// Malformed placeholders stay as they are. The first placeholder whose number is
// out of range ends the filling: it and everything after it stay unchanged.
// Inserted parameters are never searched for placeholders.
//
// With literal parameters, pass the list as an explicit std::vector: a braced list
// of two character pointers would also match the string's iterator constructor.
#ifndef ACCOUNT_SERVER_CLIENT_ERRORS_FORMAT_TEMPLATE_H
#define ACCOUNT_SERVER_CLIENT_ERRORS_FORMAT_TEMPLATE_H

#include <string>
#include <vector>

namespace Common {

std::u16string FormatTemplate(const std::u16string& tpl, const std::vector<std::u16string>& params);
std::string FormatTemplate(const std::string& tpl, const std::vector<std::string>& params);

// The same as a list of one parameter.
std::u16string FormatTemplate(const std::u16string& tpl, const std::u16string& param);
std::string FormatTemplate(const std::string& tpl, const std::string& param);

}  // namespace Common

#endif  // ACCOUNT_SERVER_CLIENT_ERRORS_FORMAT_TEMPLATE_H
