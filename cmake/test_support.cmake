# Fakes, fixtures and simulated devices shared by the tests and the benchmarks (TestSupport).
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp
                                            ${PROJECT_SOURCE_DIR}/tests/support/*.h)
add_library(TestSupport STATIC ${SUPPORT_SOURCES})
target_include_directories(TestSupport PUBLIC ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(TestSupport PUBLIC App Qt6::Test GTest::gtest GTest::gmock)
# The simulated USB devices run on umockdev.
pkg_check_modules(UMOCKDEV REQUIRED IMPORTED_TARGET umockdev-1.0)
target_link_libraries(TestSupport PRIVATE PkgConfig::UMOCKDEV)
