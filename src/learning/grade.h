#pragma once

// What the user says of a phrase shown: they knew it, or missed it.
enum class Grade { Knew, Missed };
