# PROJ as the converter's libraries link it, PROJ::proj: natively Debian's libproj-dev, for
# Windows the static build of scripts/build-deps.sh with its SQLite and libtiff.
# VELQUOR_PROJ_DB is the path of the proj.db that goes with it; velquor_add_proj_db() puts a
# copy beside every program that links PROJ, which is where the converter tells PROJ to look.
if(MINGW)
    set(VODAVA_DEPS_DIR ${PROJECT_SOURCE_DIR}/build/deps/${MINGW_TRIPLET} CACHE PATH
        "Prefix of the Windows build's libraries (scripts/build-deps.sh)")
    if(NOT EXISTS ${VODAVA_DEPS_DIR}/stamp)
        message(FATAL_ERROR "No libraries in ${VODAVA_DEPS_DIR}: run scripts/build-deps.sh ${MINGW_TRIPLET}")
    endif()
    # PROJ from 9.4 on has its package find SQLite and libtiff through CMake's own modules: they
    # are told of the static libraries built with it. libtiff's own package (from 4.7 on) names
    # ZLIB::ZLIB without finding it, so FindTIFF is kept from taking it first.
    set(SQLite3_INCLUDE_DIR ${VODAVA_DEPS_DIR}/include)
    set(SQLite3_LIBRARY ${VODAVA_DEPS_DIR}/lib/libsqlite3.a)
    set(TIFF_INCLUDE_DIR ${VODAVA_DEPS_DIR}/include)
    set(TIFF_LIBRARY ${VODAVA_DEPS_DIR}/lib/libtiff.a)
    set(CMAKE_DISABLE_FIND_PACKAGE_Tiff ON)
    find_package(PROJ 9 CONFIG REQUIRED PATHS ${VODAVA_DEPS_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    # A static PROJ names SQLite and libtiff but not what they need in turn: zlib (static, as
    # the programs are) for libtiff's Deflate, and shell32 for PROJ's user folder. musl's maths
    # comes before the runtime's libraries, so that PROJ's and the program's sin, atan2, exp
    # and the like are its SSE2 code, not MinGW-w64's x87 code, four times as slow.
    set_property(TARGET PROJ::proj APPEND PROPERTY INTERFACE_LINK_LIBRARIES
        /usr/${MINGW_TRIPLET}/lib/libz.a shell32 ${VODAVA_DEPS_DIR}/lib/libmuslm.a)
    set(VELQUOR_PROJ_DB ${VODAVA_DEPS_DIR}/share/proj/proj.db)
else()
    find_package(PROJ 9 CONFIG REQUIRED)
    set(VELQUOR_PROJ_DB /usr/share/proj/proj.db CACHE FILEPATH "PROJ's database of the native build")
endif()
if(NOT EXISTS ${VELQUOR_PROJ_DB})
    message(FATAL_ERROR "PROJ's database is not at ${VELQUOR_PROJ_DB}")
endif()

# Whether TARGET links PROJ, directly or through the libraries it links.
function(velquor_links_proj target result)
    get_target_property(imported ${target} IMPORTED)
    if(imported)
        set(${result} OFF PARENT_SCOPE)
        return()
    endif()
    get_target_property(libraries ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(library IN LISTS libraries interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
        if(library STREQUAL "PROJ::proj")
            set(${result} ON PARENT_SCOPE)
            return()
        endif()
        if(TARGET ${library})
            velquor_links_proj(${library} links)
            if(links)
                set(${result} ON PARENT_SCOPE)
                return()
            endif()
        endif()
    endforeach()
    set(${result} OFF PARENT_SCOPE)
endfunction()

# Appends the folders of the programs under DIRECTORY that link PROJ to the list named
# FOLDERS_VAR, and the programs to PROGRAMS_VAR.
function(velquor_proj_programs directory folders_var programs_var)
    set(found_folders ${${folders_var}})
    set(found_programs ${${programs_var}})
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            velquor_links_proj(${target} links)
            if(links)
                get_target_property(folder ${target} RUNTIME_OUTPUT_DIRECTORY)
                if(NOT folder)
                    get_target_property(folder ${target} BINARY_DIR)
                endif()
                list(APPEND found_folders ${folder})
                list(APPEND found_programs ${target})
            endif()
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        velquor_proj_programs(${subdirectory} found_folders found_programs)
    endforeach()
    set(${folders_var} ${found_folders} PARENT_SCOPE)
    set(${programs_var} ${found_programs} PARENT_SCOPE)
endfunction()

# Called last in the top-level CMakeLists.txt, when every program is known: a copy of proj.db
# in each of their folders, made before any of them is built.
function(velquor_add_proj_db)
    set(folders)
    set(programs)
    velquor_proj_programs(${PROJECT_SOURCE_DIR} folders programs)
    list(REMOVE_DUPLICATES folders)
    set(copies)
    foreach(folder IN LISTS folders)
        add_custom_command(OUTPUT ${folder}/proj.db
            COMMAND ${CMAKE_COMMAND} -E copy ${VELQUOR_PROJ_DB} ${folder}/proj.db
            DEPENDS ${VELQUOR_PROJ_DB} VERBATIM)
        list(APPEND copies ${folder}/proj.db)
    endforeach()
    add_custom_target(proj_db ALL DEPENDS ${copies})
    foreach(program IN LISTS programs)
        add_dependencies(${program} proj_db)
    endforeach()
endfunction()
