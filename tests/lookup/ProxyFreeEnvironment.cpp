// Every lookup test reaches its servers directly, whatever proxy the caller's
// environment names.
#include <gtest/gtest.h>

#include "TestHttpServer.h"

namespace
{
class ProxyFreeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { TestHttpServer::ClearProxyVariables(); }
};

::testing::Environment* const g_proxyFree = ::testing::AddGlobalTestEnvironment(new ProxyFreeEnvironment);
} // namespace
