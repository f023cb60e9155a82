#pragma once

#include "input/EJoystick.h"
#include "input/Input.h"
#include "platform/Steam.h"
#include "support/TempFolderTest.h"

#include <bitset>
#include <map>
#include <memory>
#include <mutex>

// A device source whose pads the test plugs in, pulls out and moves. Safe to change while the layer's
// polling thread reads it.
class FakeJoystickSource : public JoystickSource {
public:
    struct Pad {
        JoystickIdentification identification;
        JoystickRawState state;
    };

    void plug(int id, const std::string& name, uint32_t vendor = 0, uint32_t product = 0)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Pad pad;
        pad.identification.name = name;
        pad.identification.vendorId = vendor;
        pad.identification.productId = product;
        pads_[id] = pad;
    }
    void unplug(int id)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pads_.erase(id);
    }
    void setAxis(int id, int axis, float value)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pads_[id].state.axes[axis] = value;
    }
    void setButton(int id, int button, bool down)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pads_[id].state.buttons[button] = down;
    }

    bool isConnected(int id) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return pads_.count(id) != 0;
    }
    JoystickIdentification getIdentification(int id) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pads_.find(id);
        return it != pads_.end() ? it->second.identification : JoystickIdentification {};
    }
    bool readState(int id, JoystickRawState& state) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pads_.find(id);
        if (it == pads_.end())
            return false;
        state = it->second.state;
        return true;
    }

private:
    std::mutex mutex_;
    std::map<int, Pad> pads_;
};

// A temp folder, a keyboard the test presses, and the joystick layer and Steam reset afterwards.
class InputTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        EJoystick::supportDirectInput = false;
    }
    void TearDown() override
    {
        EJoystick::cleanUp();
        EJoystick::supportDirectInput = false;
        Steam::disableFake();
        TempFolderTest::TearDown();
    }

    // Gives the input the test's keyboard.
    void useTestKeyboard(Input& input)
    {
        input.setKeyboardSource([this](int key) { return keys.test(static_cast<size_t>(key)); });
    }

    // Starts the joystick layer on a fake source without its thread; the test scans by hand.
    FakeJoystickSource& startFakePads()
    {
        auto source = std::make_unique<FakeJoystickSource>();
        FakeJoystickSource& fake = *source;
        EJoystick::initialize(std::move(source), false);
        return fake;
    }

    // An input as after a first start: built-in binds, captures over, one step taken.
    void firstStart(Input& input)
    {
        useTestKeyboard(input);
        input.createBuiltInProfiles();
        input.update();
    }

    std::bitset<KEY_CODE_COUNT> keys;
};
