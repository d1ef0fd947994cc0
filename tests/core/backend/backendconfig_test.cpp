#include "core/backend/backendconfig.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace marqen::test {
namespace {

using backend::BackendConfig;

struct EndpointCase
{
    const char *given;
    const char *kept; // empty: refused, so the backend is not set up
};

void PrintTo(const EndpointCase &c, std::ostream *os)
{
    *os << c.given;
}

class BackendEndpointTest : public ::testing::TestWithParam<EndpointCase>
{
};

// Plain HTTP only reaches a backend on this machine; anything else must use HTTPS.
TEST_P(BackendEndpointTest, PlainHttpOnlyForLoopback)
{
    const auto config = BackendConfig::resolve(QString::fromUtf8(GetParam().given), QStringLiteral("key"));
    EXPECT_EQ(config.url, QString::fromUtf8(GetParam().kept)) << GetParam().given;
    EXPECT_EQ(config.isComplete(), *GetParam().kept != '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackendEndpointTest,
    ::testing::Values(EndpointCase{"http://127.0.0.1:54321", "http://127.0.0.1:54321"},
                      EndpointCase{"http://127.5.6.7:8000/", "http://127.5.6.7:8000"},
                      EndpointCase{"http://localhost:54321", "http://localhost:54321"},
                      EndpointCase{"http://[::1]:54321", "http://[::1]:54321"},
                      EndpointCase{"https://abcd.supabase.co", "https://abcd.supabase.co"},
                      EndpointCase{"https://192.168.1.10", "https://192.168.1.10"},
                      EndpointCase{"http://abcd.supabase.co", ""},
                      EndpointCase{"http://192.168.1.10:54321", ""},
                      EndpointCase{"HTTP://shop.example", ""},
                      EndpointCase{"http://127.0.0.1.evil.example", ""},
                      EndpointCase{"http://localhost.evil.example", ""},
                      EndpointCase{"http://127.0.0.1:3000@evil.example", ""}),
    [](const ::testing::TestParamInfo<EndpointCase> &info) {
        // Test names take letters, digits and underscores only.
        std::string name = std::to_string(info.index) + "_";
        for (const char *c = info.param.given; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

} // namespace
} // namespace marqen::test
