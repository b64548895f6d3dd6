// Tautomer rules: numbers, the condition parser and rule storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_core/tests/core_session.h"
#include "search_core/vorzo_core.h"

namespace
{
vorzo_core::VorzoContext& currentContext()
{
    return vorzo_core::VorzoCore::getInstance().context();
}

std::vector<int> elementsOf(const tarvic::Array<int>& a)
{
    return std::vector<int>(a.ptr(), a.ptr() + a.size());
}
} // namespace

TEST(CoreTautomerRules, RuleNumbers)
{
    ScopedCoreSession session;
    ASSERT_EQ(1, vorzoClearTautomerRules());
    EXPECT_EQ(1, vorzoAddTautomerRule(1, "C", "N"));
    EXPECT_EQ(1, vorzoAddTautomerRule(31, "C", "N"));
    // As many rules as the option words R1 to R32 can enable.
    EXPECT_EQ(1, vorzoAddTautomerRule(32, "C", "N"));
    for (int n : {0, 33, -1})
    {
        SCOPED_TRACE(n);
        // The number is checked before the texts, which would fail too.
        EXPECT_EQ(0, vorzoAddTautomerRule(n, "2C", "x y"));
        EXPECT_EQ("core: tautomer rule index " + std::to_string(n) + " is out of range", coreError());
    }
    EXPECT_EQ(32, currentContext().tautomer_rules.size());
}

TEST(CoreTautomerRules, ConditionTexts)
{
    struct Case
    {
        const char* text;
        int aromaticity;
        std::vector<int> elements;
        const char* error; // null: accepted
    };
    const Case cases[] = {
        {"1N,O,S", 1, {7, 8, 16}, nullptr},
        {"0C", 0, {6}, nullptr},
        {"C", -1, {6}, nullptr},
        {"Cl,Br", -1, {17, 35}, nullptr},
        {"N, O", 0, {}, "core: Bad label list format"},
        {"N;O", 0, {}, "core: Bad label list format"},
        {"2C", 0, {}, "core: Bad tautomer configuration string format"},
        {"cl", 0, {}, "element: fromString(): element cl not supported"},
        {"C,", 0, {}, "element: fromString(): element  not supported"},
        {"C,,N", 0, {}, "element: fromString(): element  not supported"},
        {"0", 0, {}, "element: fromString(): element  not supported"},
        {"", 0, {}, "element: fromString(): element  not supported"},
    };
    ScopedCoreSession session;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int result = vorzoAddTautomerRule(2, c.text, "N");
        if (c.error != nullptr)
        {
            EXPECT_EQ(0, result);
            EXPECT_EQ(c.error, coreError());
            continue;
        }
        ASSERT_EQ(1, result) << coreError();
        const vorzo_core::TautomerRule* rule = currentContext().tautomer_rules[1];
        ASSERT_NE(nullptr, rule);
        EXPECT_EQ(c.aromaticity, rule->firstEndAromaticity);
        EXPECT_EQ(c.elements, elementsOf(rule->firstEndElements));
        EXPECT_EQ(-1, rule->secondEndAromaticity);
        EXPECT_EQ(std::vector<int>{7}, elementsOf(rule->secondEndElements));
    }
}

TEST(CoreTautomerRules, StorageReplacementAndReadiness)
{
    ScopedCoreSession session;
    vorzo_core::VorzoContext& context = currentContext();
    // A reused session id keeps the rules of its context.
    ASSERT_EQ(1, vorzoClearTautomerRules());
    ASSERT_EQ(1, vorzoAddTautomerRule(5, "N", "O"));
    ASSERT_EQ(5, context.tautomer_rules.size());
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(nullptr, context.tautomer_rules[i]);

    ASSERT_EQ(1, vorzoAddTautomerRule(2, "N", "O"));
    ASSERT_EQ(1, vorzoAddTautomerRule(2, "1S", "0P"));
    EXPECT_EQ(std::vector<int>{16}, elementsOf(context.tautomer_rules[1]->firstEndElements));
    EXPECT_EQ(0, context.tautomer_rules[1]->secondEndAromaticity);

    // A failed parse leaves the rule stored before.
    EXPECT_EQ(0, vorzoAddTautomerRule(2, "N", "Xx"));
    EXPECT_EQ(std::vector<int>{16}, elementsOf(context.tautomer_rules[1]->firstEndElements));

    EXPECT_EQ(1, vorzoTautomerRulesReady(0, nullptr, nullptr));
    EXPECT_TRUE(context.tautomer_rules_ready);
    context.reset();
    EXPECT_FALSE(context.tautomer_rules_ready);
    EXPECT_EQ(5, context.tautomer_rules.size());

    ASSERT_EQ(1, vorzoTautomerRulesReady(0, nullptr, nullptr));
    EXPECT_EQ(1, vorzoClearTautomerRules());
    EXPECT_EQ(0, context.tautomer_rules.size());
    EXPECT_FALSE(context.tautomer_rules_ready);
}

TEST(CoreTautomerRules, NeedASelectedContext)
{
    ScopedCoreSession session(false);
    EXPECT_EQ(0, vorzoAddTautomerRule(1, "C", "N"));
    EXPECT_EQ("core: context not set", coreError());
    EXPECT_EQ(0, vorzoClearTautomerRules());
    EXPECT_EQ(0, vorzoTautomerRulesReady(0, nullptr, nullptr));
}
