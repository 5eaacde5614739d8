# Header-only libraries from Debian's packages, for the Windows build too: a
# folder of links to just those headers, so /usr/include itself (with the
# Linux C library's headers) never reaches the cross compiler.
function(add_debian_header_library name)
    set(dir ${CMAKE_BINARY_DIR}/debian-headers/${name})
    file(MAKE_DIRECTORY ${dir})
    foreach(entry IN LISTS ARGN)
        if(NOT EXISTS /usr/include/${entry})
            message(FATAL_ERROR "/usr/include/${entry} is missing: run scripts/install-deps.sh")
        endif()
        get_filename_component(parent ${entry} DIRECTORY)
        file(MAKE_DIRECTORY ${dir}/${parent})
        file(CREATE_LINK /usr/include/${entry} ${dir}/${entry} SYMBOLIC)
    endforeach()
    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE ${dir})
endfunction()
