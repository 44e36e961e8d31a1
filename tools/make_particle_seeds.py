#!/usr/bin/env python3
"""Writes the particle-list seeds of the fuzz target scene_particles.

Each seed is an XML property list describing one particle effect: gravity and radius modes,
variances, markers (-1 end size, end radius, duration), blend factors, and a few damaged
lists (no maximum, an unknown mode, negative and non-finite values). Run from anywhere; the
seeds land in fuzz/corpus/scene_particles.
"""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "scene_particles")


def plist(entries):
    body = []
    for key, value in entries:
        body.append("<key>%s</key>" % key)
        if isinstance(value, str):
            body.append("<string>%s</string>" % value)
        elif isinstance(value, bool):
            body.append("<true/>" if value else "<false/>")
        elif isinstance(value, int):
            body.append("<integer>%d</integer>" % value)
        else:
            body.append("<real>%r</real>" % value)
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict>%s</dict></plist>\n'
            % "".join(body))


def colour(prefix, r, g, b, a):
    return [(prefix + "Red", r), (prefix + "Green", g), (prefix + "Blue", b), (prefix + "Alpha", a)]


GRAVITY = [
    ("maxParticles", 60), ("emitterType", 0), ("duration", -1.0), ("particleLifespan", 1.5),
    ("particleLifespanVariance", 0.5), ("angle", 90.0), ("angleVariance", 30.0), ("speed", 80.0),
    ("speedVariance", 20.0), ("gravityx", 0.0), ("gravityy", -50.0), ("radialAcceleration", 10.0),
    ("radialAccelVariance", 5.0), ("tangentialAcceleration", -4.0), ("tangentialAccelVariance", 2.0),
    ("startParticleSize", 12.0), ("startParticleSizeVariance", 4.0), ("finishParticleSize", 2.0),
    ("finishParticleSizeVariance", 1.0), ("rotationStart", 0.0), ("rotationStartVariance", 45.0),
    ("rotationEnd", 180.0), ("rotationEndVariance", 10.0), ("sourcePositionx", 160.0),
    ("sourcePositiony", 120.0), ("sourcePositionVariancex", 20.0), ("sourcePositionVariancey", 5.0),
    ("blendFuncSource", 770), ("blendFuncDestination", 1), ("rotationIsDir", True),
] + colour("startColor", 1.0, 0.6, 0.1, 1.0) + colour("startColorVariance", 0.1, 0.1, 0.1, 0.0) \
  + colour("finishColor", 0.8, 0.1, 0.0, 0.0) + colour("finishColorVariance", 0.0, 0.0, 0.0, 0.2)

RADIUS = [
    ("maxParticles", 40), ("emitterType", 1), ("duration", 2.0), ("particleLifespan", 3.0),
    ("maxRadius", 100.0), ("maxRadiusVariance", 10.0), ("minRadius", -1.0), ("minRadiusVariance", 0.0),
    ("rotatePerSecond", 90.0), ("rotatePerSecondVariance", 30.0), ("startParticleSize", 8.0),
    ("finishParticleSize", -1.0), ("blendFuncSource", 1), ("blendFuncDestination", 771),
    ("textureFileName", "spark.png"),
] + colour("startColor", 0.2, 0.4, 1.0, 1.0) + colour("finishColor", 1.0, 1.0, 1.0, 0.0)

SEEDS = {
    "gravity.plist": GRAVITY,
    "radius.plist": RADIUS,
    "shrinking_radius.plist": [(k, v) for k, v in RADIUS if k != "minRadius"] + [("minRadius", 5.0)],
    "zero_life.plist": [("maxParticles", 10), ("particleLifespan", 0.0), ("startParticleSize", 3.0)],
    "negative.plist": [("maxParticles", 20), ("particleLifespan", -2.0), ("speed", -30.0),
                       ("startParticleSize", -5.0), ("finishParticleSize", -9.0)],
    "huge_values.plist": [("maxParticles", 30), ("particleLifespan", 1e30), ("speed", 3e38),
                          ("gravityy", -3e38), ("startParticleSize", 1e20), ("rotationEnd", 1e38)],
    "no_maximum.plist": [("emitterType", 0), ("particleLifespan", 1.0)],
    "unknown_mode.plist": [("maxParticles", 5), ("emitterType", 4)],
    "too_many.plist": [("maxParticles", 2000000000)],
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, entries in SEEDS.items():
        with open(os.path.join(OUT, name), "w", encoding="utf-8") as out:
            out.write(plist(entries))


if __name__ == "__main__":
    main()
