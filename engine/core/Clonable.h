#pragma once
// Objects that can make a copy of themselves: strings, arrays, actions, sprite frames,
// animations. A clone made by a Ref-derived class is a new autoreleased object.

namespace engine {

class Clonable {
  public:
    virtual Clonable* clone() const = 0;
    virtual ~Clonable() = default;
};

}  // namespace engine
