#include <cstdio>

int main() {
  std::puts("Tavrolunde 1.4.1");
  return 0;
}
