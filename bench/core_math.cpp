// The per-frame math of the renderer and the node tree: matrix products and vertex transforms.

#include "engine/core/Mat4.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Quaternion.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

engine::Mat4 nodeTransform() {
    engine::Mat4 t, r;
    engine::Mat4::createTranslation(480, 320, 0, &t);
    engine::Mat4::createRotation(engine::Quaternion(engine::Vec3(0, 0, 1), 0.3f), &r);
    return t * r;
}

void MatrixProduct(benchmark::State& state) {
    const engine::Mat4 parent = nodeTransform();
    engine::Mat4 child = nodeTransform();
    for (auto _ : state) {
        engine::Mat4::multiply(parent, child, &child);
        benchmark::DoNotOptimize(child);
    }
}
BENCHMARK(MatrixProduct);

// A batch of quads: four vertices each, transformed to world space as the renderer does.
void TransformQuadVertices(benchmark::State& state) {
    const engine::Mat4 m = nodeTransform();
    std::vector<float> vertices(static_cast<size_t>(state.range(0)) * 4 * 3, 1.0f);
    for (auto _ : state) {
        for (size_t i = 0; i < vertices.size(); i += 3) {
            float* v = &vertices[i];
            engine::MathUtil::transformVec4(m.m, v[0], v[1], v[2], 1.0f, v);
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TransformQuadVertices)->Arg(64)->Arg(1024);

void InverseOfNodeTransform(benchmark::State& state) {
    const engine::Mat4 m = nodeTransform();
    for (auto _ : state) {
        benchmark::DoNotOptimize(m.getInversed());
    }
}
BENCHMARK(InverseOfNodeTransform);

}  // namespace
