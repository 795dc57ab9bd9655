// The entry-point table: resolution on a real context, alias fallback, and the fatal stub.
#include "gl/gl_functions.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "diagnostics/fatal_error.hpp"
#include "support/gl_context.hpp"

namespace brelvik::gl {
namespace {

// Asks a wrapped resolver, except for the hidden names, and logs every name asked for.
struct FilteringResolver {
    std::set<std::string> hidden;
    std::vector<std::string> asked;
    std::map<std::string, void*> answers;

    Resolver resolver() {
        return {[](void* self, const char* name) -> void* {
                    auto& filter = *static_cast<FilteringResolver*>(self);
                    filter.asked.emplace_back(name);
                    if (filter.hidden.count(name) != 0) return nullptr;
                    void* address = testing::context_resolver()(name);
                    filter.answers[name] = address;
                    return address;
                },
                this};
    }
};

TEST(EntryPointNames, ListsEachOfTheThirtyOneEntryPointsOnce) {
    EXPECT_EQ(entry_point_count, 31u);
    const std::set<std::string_view> unique(entry_point_names.begin(), entry_point_names.end());
    EXPECT_EQ(unique.size(), entry_point_count);
    for (const char* name : {"glEnable", "glGetProgramInterfaceiv", "glGetProgramResourceiv",
                             "glGetActiveUniformName", "glUniform3f", "glViewport"}) {
        EXPECT_EQ(unique.count(name), 1u) << name;
    }
}

class EntryPointsTest : public testing::GlTest {};

TEST_F(EntryPointsTest, EveryNameResolvesByItsCoreNameOnMesa) {
    FilteringResolver filter;
    EntryPoints table;
    load_entry_points(table, filter.resolver());
    // Only the core names were needed: no alias was asked for.
    std::vector<std::string> expected(entry_point_names.begin(), entry_point_names.end());
    EXPECT_EQ(filter.asked, expected);
    for (const auto& [name, address] : filter.answers) EXPECT_NE(address, nullptr) << name;
    // And the table holds what the context gave.
    EXPECT_EQ(reinterpret_cast<void*>(table.glCreateShader), filter.answers["glCreateShader"]);
    EXPECT_EQ(reinterpret_cast<void*>(table.glGetProgramResourceiv),
              filter.answers["glGetProgramResourceiv"]);
}

TEST_F(EntryPointsTest, AHiddenCoreNameFallsBackToItsRegistryAlias) {
    FilteringResolver filter;
    filter.hidden = {"glAttachShader", "glUniform1f", "glDrawArrays"};
    EntryPoints table;
    load_entry_points(table, filter.resolver());
    EXPECT_EQ(reinterpret_cast<void*>(table.glAttachShader),
              filter.answers.at("glAttachObjectARB"));
    EXPECT_EQ(reinterpret_cast<void*>(table.glUniform1f), filter.answers.at("glUniform1fARB"));
    EXPECT_EQ(reinterpret_cast<void*>(table.glDrawArrays), filter.answers.at("glDrawArraysEXT"));
}

TEST_F(EntryPointsTest, AnUnresolvedEntryPointIsAFatalErrorWhenCalled) {
    FilteringResolver filter;
    filter.hidden = {"glGetProgramInterfaceiv", "glAttachShader", "glAttachObjectARB"};
    EntryPoints table;
    load_entry_points(table, filter.resolver());
    ASSERT_NE(table.glGetProgramInterfaceiv, nullptr);
    try {
        GLint count = 0;
        table.glGetProgramInterfaceiv(1, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
        FAIL() << "the stub returned";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("gl function was not loaded", 0), 0u)
            << error.what();
        EXPECT_NE(std::strstr(error.what(), "glGetProgramInterfaceiv"), nullptr);
    }
    EXPECT_THROW(table.glAttachShader(1, 2), FatalError);
    // The other entries still work.
    EXPECT_NE(table.glCreateProgram(), 0u);
}

TEST(EntryPointsDeathTest, AStubReachedFromADestructorStillReportsAndFails) {
    // A throw out of a destructor ends in std::terminate; the handler writes the report whole.
    EXPECT_EXIT(
        {
            install_fatal_terminate_handler();
            EntryPoints table;
            load_entry_points(table,
                              {[](void*, const char*) -> void* { return nullptr; }, nullptr});
            struct Releases {
                EntryPoints& table;
                ~Releases() { table.glDeleteProgram(1); }
            };
            { Releases releases{table}; }
            std::exit(0);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "fatal error: gl function was not loaded");
}

struct Releases {
    EntryPoints& table;
    std::string& released;
    const char* name;
    ~Releases() {
        table.glDeleteProgram(1);
        released += name;
    }
};

// Two owners released through unresolved entry points while a fatal error unwinds past them, then
// main's report.
[[noreturn]] void fail_with_owners_in_scope() {
    install_fatal_terminate_handler();
    EntryPoints table;
    load_entry_points(table, {[](void*, const char*) -> void* { return nullptr; }, nullptr});
    std::string released;
    try {
        const Releases first{table, released, "first"};
        const Releases second{table, released, "second,"};
        throw FatalError("the first error");
    } catch (const std::exception& error) {
        report_fatal_error(std::cerr, error);
        std::cerr << "released " << released << std::endl;
        std::exit(EXIT_FAILURE);
    }
}

TEST(EntryPointsDeathTest, AStubReachedWhileAnotherFatalErrorUnwindsKeepsTheFirstDiagnostic) {
    // The release goes on in reverse order of creation, past the stubs, and the first error is the
    // one reported.
    EXPECT_EXIT(fail_with_owners_in_scope(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "^brelvik: fatal error: the first error\nreleased second,first\n$");
}

}  // namespace
}  // namespace brelvik::gl
