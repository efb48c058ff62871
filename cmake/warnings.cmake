# Linked PRIVATE into every target of the project.
add_library(fennick_warnings INTERFACE)
target_compile_options(fennick_warnings INTERFACE -Wall -Wextra -Wconversion -Wshadow)
if(FENNICK_WARNINGS_AS_ERRORS)
    target_compile_options(fennick_warnings INTERFACE -Werror)
endif()

if(FENNICK_SANITIZE)
    # Debian builds glslang without RTTI, so the vptr check could not link against its classes.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
