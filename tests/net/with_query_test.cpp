/*
 * Checks, case by case from a table, how withQuery joins encoded key and value pairs to a base
 * address.
 */
#include <gtest/gtest.h>

#include "platform/http.h"

namespace zenvor {
namespace {

TEST(WithQuery, EncodesEveryKeyAndValue) {
    struct Case {
        const char* name;
        std::string base;
        std::vector<std::pair<std::string, std::string>> query;
        std::string expected;
    };
    // Letters, digits and -._~ stay; other bytes become %XX, so ş, two bytes in UTF-8, gives
    // %C5%9F. The joining character depends on the base: ? if it has no query, & after an existing
    // one, nothing if it already ends in ?.
    const Case cases[] = {
        {"no query", "http://h/p", {}, "http://h/p"},
        {"unreserved kept", "http://h/p", {{"uid", "Ab9-._~"}}, "http://h/p?uid=Ab9-._~"},
        {"separators encoded", "http://h/p", {{"v", "a&b#c=d?e/f+g%h"}},
         "http://h/p?v=a%26b%23c%3Dd%3Fe%2Ff%2Bg%25h"},
        {"space and non-ASCII", "http://h/p", {{"k y", "ş é"}}, "http://h/p?k%20y=%C5%9F%20%C3%A9"},
        {"empty value", "http://h/p", {{"token", ""}}, "http://h/p?token="},
        {"order kept", "http://h/p", {{"b", "1"}, {"a", "2"}}, "http://h/p?b=1&a=2"},
        {"base with a query", "http://h/api.php?action=sonuclari_getir", {{"uid", "7"}},
         "http://h/api.php?action=sonuclari_getir&uid=7"},
        {"base ending in ?", "http://h/p?", {{"uid", "7"}}, "http://h/p?uid=7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withQuery(c.base, c.query), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace zenvor
