# Unity (jumbo) compilation: a target's sources are compiled in batches, each one translation unit
# that includes up to TAVREL_UNITY_BATCH of them, so that the heavy headers they share are parsed
# once a batch instead of once a file. Included by the top CMakeLists.txt, it defines
# tavrel_unity_build(TARGET...).
#
# CMake's own UNITY_BUILD names each source by its absolute path, which ends up in the preprocessed
# text and __FILE__: a clone in another folder would then find nothing that an earlier one cached.
# These batches name their sources relative to the batch file, so every clone compiles the same text.
#
# A batch holds the files of one folder only. A static library's batch is one archive member, linked
# whole when a program needs any of it, and each folder of platform/ (and of the core) is one
# facility: a batch that spanned two would link the second's outside libraries into programs that
# use only the first.
#
# A source stays alone when it has compile flags of its own, when it is not C++, or when it sets the
# source property SKIP_UNITY_BUILD_INCLUSION (say why beside it). Files of one target share the
# batch's scope: a name with internal linkage (a helper in an unnamed namespace, a static) must be
# unique within its target, or two files' helpers may clash or silently overload each other.

set(TAVREL_UNITY_BATCH 8 CACHE STRING "Sources compiled together in one unity batch (0 or 1: each alone)")

function(tavrel_unity_build)
  if(TAVREL_UNITY_BATCH LESS 2)
    return()
  endif()
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(kept)
    set(folders)
    foreach(source ${sources})
      set(alone FALSE)
      if(source MATCHES "^\\$<" OR NOT source MATCHES "\\.cpp$")
        set(alone TRUE)
      else()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
            INCLUDE_DIRECTORIES OBJECT_DEPENDS GENERATED)
          get_property(value SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY ${property})
          if(value)
            set(alone TRUE)
          endif()
        endforeach()
      endif()
      if(alone)
        list(APPEND kept ${source})
        continue()
      endif()
      cmake_path(GET path PARENT_PATH folder)
      string(MAKE_C_IDENTIFIER "${folder}" folder_id)
      if(NOT folder_id IN_LIST folders)
        list(APPEND folders ${folder_id})
        set(files_${folder_id})
      endif()
      list(APPEND files_${folder_id} ${path})
    endforeach()

    set(unity_dir ${CMAKE_BINARY_DIR}/unity/${target})
    set(batches)
    set(index 0)
    foreach(folder_id ${folders})
      list(LENGTH files_${folder_id} count)
      if(count EQUAL 1)
        list(APPEND kept ${files_${folder_id}})
        continue()
      endif()
      set(content "")
      set(in_batch 0)
      foreach(path ${files_${folder_id}})
        file(RELATIVE_PATH relative ${unity_dir} ${path})
        string(APPEND content "#include \"${relative}\"\n")
        math(EXPR in_batch "${in_batch} + 1")
        math(EXPR count "${count} - 1")
        if(in_batch EQUAL TAVREL_UNITY_BATCH OR count EQUAL 0)
          # Written only when changed, so that a new configure rebuilds nothing.
          file(CONFIGURE OUTPUT ${unity_dir}/batch_${index}.cpp CONTENT "${content}")
          list(APPEND batches ${unity_dir}/batch_${index}.cpp)
          math(EXPR index "${index} + 1")
          set(content "")
          set(in_batch 0)
        endif()
      endforeach()
    endforeach()
    set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
  endforeach()
endfunction()
