#pragma once
// A photo of one of the simulator's levels, made as bench_still makes it (the seed picks
// the student, the pencil and the paper), so a seed bench_still names can be read again.
#include <cstdint>
#include <random>

#include "form/filled_form.h"
#include "form/geometry.h"
#include "form/photo.h"
#include "scan/reader/layout.h"

namespace zenvor::scan::testing {

inline form::SimulatedFrame LevelPhoto(const char* level, int layout, std::uint64_t seed) {
    std::mt19937_64 students(seed);
    form::FilledForm filled = form::RandomForm(kLayouts[layout], students);
    form::ApplyPencil(filled, students, form::PencilForLevel(level));
    const auto paper = seed % 2 ? form::Paper::A4 : form::Paper::A5;
    return form::SimulateHandHeld(form::FormGeometryFor(paper), filled, *form::PhotoSettingsForLevel(level), 1,
                                  seed)[0];
}

}  // namespace zenvor::scan::testing
