#pragma once
// A game controller as the platform reports it when it connects or disconnects: the object
// that travels with the controller notifications. There is no controller input on this
// platform yet; the record names the device so an owner can tell controllers apart.

#include <string>

namespace engine {

struct GameController {
    int id = 0;
    std::string name;
};

}  // namespace engine
