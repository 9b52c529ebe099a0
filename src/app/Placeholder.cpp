// Keeps the game library non-empty while a subsystem folder is empty.
namespace orbitune {
int placeholderSymbol = 0;
}
