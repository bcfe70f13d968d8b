#pragma once

// Flashcard packages for the tests, built here with Qt Sql, libzip and zstd.
