/*
 * Checks the device list and the begin and end sequence of the kit with stub devices. The stubs'
 * callbacks and the hooks append to one shared event list, which lets the tests compare the order
 * of calls as well as the results. Both tests clear that list before relying on it and leave no
 * devices behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"

namespace {

std::vector<std::string>& Events() {
    static std::vector<std::string> e;
    return e;
}

br_device gDrivers[3] = {
    {"3DFX_WIN", nullptr, [](br_device*) { Events().push_back("end 3DFX_WIN"); }, nullptr},
    {"D3D", nullptr, [](br_device*) { Events().push_back("end D3D"); }, nullptr},
    {"softprim", nullptr, nullptr, nullptr},
};

br_device* BeginFirst(const char*) { return &gDrivers[0]; }
br_device* BeginSecond(const char*) { return &gDrivers[1]; }
// Gives a device only for the argument "ok", so "no" makes BrDevAdd fail.
br_device* BeginThird(const char* args) { return args && std::string(args) == "ok" ? &gDrivers[2] : nullptr; }

TEST(KitDevices, AddFindRemoveByPattern) {
    br_device* dev = nullptr;
    ASSERT_EQ(BrDevAddStatic(&dev, BeginFirst, nullptr), (br_error)BRE_OK);
    EXPECT_EQ(dev, &gDrivers[0]);
    ASSERT_EQ(BrDevAdd(nullptr, BeginSecond, nullptr), (br_error)BRE_OK);
    EXPECT_EQ(BrDevAdd(&dev, BeginThird, "no"), (br_error)BRE_FAIL);
    // The failed add overwrote the pointer left by the first one.
    EXPECT_EQ(dev, nullptr);
    EXPECT_EQ(BrDevAdd(nullptr, nullptr, nullptr), (br_error)BRE_BAD_ARGUMENT);
    EXPECT_EQ(BrDevCount(nullptr), 2u);
    EXPECT_EQ(BrDevFind("d3?"), &gDrivers[1]);
    EXPECT_EQ(BrDevFind("3dfx*"), &gDrivers[0]);
    EXPECT_EQ(BrDevFind("none"), nullptr);
    br_device* all[4];
    EXPECT_EQ(BrDevFindMany("*", all, 4), 2u);
    // Without an array nothing is counted, although two devices match.
    EXPECT_EQ(BrDevFindMany("*", nullptr, 4), 0u);
    Events().clear();
    EXPECT_EQ(BrDevRemove(&gDrivers[1]), (br_error)BRE_OK);
    EXPECT_EQ(BrDevRemove(&gDrivers[1]), (br_error)BRE_NOT_FOUND);
    EXPECT_EQ(Events(), std::vector<std::string>{"end D3D"});
    EXPECT_EQ(BrDevRemove(BrDevFind("*")), (br_error)BRE_OK);
    EXPECT_EQ(BrDevFind(nullptr), nullptr);
}

TEST(KitBegin, HooksRunAndEndRemovesDevices) {
    Events().clear();
    BrBeginHookSet([] {
        Events().push_back("begin");
        BrDevAddStatic(nullptr, BeginFirst, nullptr);
    });
    BrEndHookSet([] { Events().push_back("end hook"); });
    ASSERT_EQ(BrBegin(), (br_error)BRE_OK);
    EXPECT_TRUE(BrIsRunning());
    EXPECT_EQ(BrBegin(), (br_error)BRE_ALREADY_RUNNING);
    EXPECT_EQ(BrDevCount(nullptr), 1u);
    br_material* m = BrMaterialAllocate("kept");
    BrMaterialAdd(m);
    ASSERT_EQ(BrEnd(), (br_error)BRE_OK);
    EXPECT_EQ(BrEnd(), (br_error)BRE_NOT_RUNNING);
    EXPECT_EQ(BrDevCount(nullptr), 0u);
    EXPECT_EQ(BrMaterialFind("kept"), nullptr);
    // The hook runs before the devices are removed, so it can still use them.
    std::vector<std::string> want = {"begin", "end hook", "end 3DFX_WIN"};
    EXPECT_EQ(Events(), want);
    // BrEnd only emptied the registry; the material itself still belongs to the test.
    BrMaterialFree(m);
    // The hooks are process-wide and would otherwise run in later tests.
    BrBeginHookSet(nullptr);
    BrEndHookSet(nullptr);
}

}  // namespace
