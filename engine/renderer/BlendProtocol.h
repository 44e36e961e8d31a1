#pragma once
// What a drawing node that blends answers: its blend pair, read and set.

#include "engine/core/BlendFunc.h"

namespace engine {

class BlendProtocol {
  public:
    virtual ~BlendProtocol() = default;

    virtual void setBlendFunc(const BlendFunc& blendFunc) = 0;
    virtual const BlendFunc& getBlendFunc() const = 0;
};

}  // namespace engine
