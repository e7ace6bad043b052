// Placeholder entry until the application is wired to the real terminal.
int main() {
  return 0;
}
