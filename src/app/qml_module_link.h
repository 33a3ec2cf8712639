#pragma once
// Keeps a static QML module's types in an executable. The module has no plugin: a static object in
// its type-registration file hands the registration function to the engine, which calls it when an
// import first names the module. Nothing else refers to that file, so the linker would leave it out
// of the static library unless the function is named somewhere that is kept.
#define VELOMA_LINK_QML_MODULE(registerTypes)                                                          \
    void registerTypes();                                                                              \
    namespace {                                                                                        \
    [[maybe_unused]] const struct Link_##registerTypes {                                               \
        Link_##registerTypes()                                                                         \
        {                                                                                              \
            void (*volatile keep)() = &registerTypes;                                                  \
            (void)keep;                                                                                \
        }                                                                                              \
    } link_##registerTypes;                                                                            \
    }
