// Kept apart from every C++ runtime header: this file defines the runtime's own throw entry point.
void recordThrowStack();
void *runtimeThrowFunction();

// Stands in for the C++ runtime's throw: records the stack (addresses only, cheap), then throws.
extern "C" [[noreturn]] void __cxa_throw(void *ex, void *info, void (*dest)(void *))
{
    using Real = void (*)(void *, void *, void (*)(void *));
    static Real real = reinterpret_cast<Real>(runtimeThrowFunction());
    recordThrowStack();
    real(ex, info, dest);
    __builtin_unreachable();
}
