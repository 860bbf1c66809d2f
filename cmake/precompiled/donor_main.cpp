// The program that compiles a precompiled header once for every test
// program that reuses it (cmake/TavoBuildSpeed.cmake); it is never run.
int main()
{
    return 0;
}
