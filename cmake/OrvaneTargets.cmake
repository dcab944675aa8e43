# Source globbing per subsystem folder keeps the folder the unit of ownership:
# a file added to a folder is built without touching any CMakeLists.

function(orvane_collect_sources out suffix)
  set(files "")
  foreach(dir IN LISTS ARGN)
    # Headers are listed too, so that AUTOMOC sees a new QObject header at once.
    file(GLOB found CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/${dir}${suffix}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}${suffix}/*.h)
    list(FILTER found EXCLUDE REGEX "main\\.cpp$")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The domain library must build without Qt: it gets no Qt include paths and
# a check fails the configure step when a domain source includes a Qt header.
function(orvane_domain_library name)
  orvane_collect_sources(srcs "" ${ARGN})
  foreach(src IN LISTS srcs)
    file(STRINGS ${src} qt_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Q[A-Za-z]*[>/]")
    if(qt_includes)
      message(FATAL_ERROR "Domain source ${src} includes Qt: ${qt_includes}")
    endif()
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

function(orvane_ui_library name)
  orvane_collect_sources(srcs "/ui" ${ARGN})
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PUBLIC orvane_domain
      Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::DBus)
endfunction()

# One gtest executable per test folder; every *.cpp in it is a test source.
function(orvane_gtest name)
  cmake_parse_arguments(T "UI" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  if(T_UI)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE orvane_ui orvane_ui_test_main)
    add_dependencies(${name} OrvaneRes)
  else()
    target_link_libraries(${name} PRIVATE orvane_domain GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
      ORVANE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      ORVANE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  include(GoogleTest)
  set(props ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
