# The Debian package, made by "cpack -G DEB" from the install rules:
# quorvan_<version>_amd64.deb. dpkg-shlibdeps finds the libraries the
# installed programs link against; nothing else is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvan)
set(CPACK_PACKAGE_VENDOR "the Quorvan developers")
# The project has no mailbox; the reserved .invalid domain says so plainly
# instead of borrowing someone else's address.
set(CPACK_PACKAGE_CONTACT "the Quorvan developers <developers@quorvan.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "risk of ruin of a trading strategy by Monte Carlo simulation")
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvan replays a trading strategy with random wins and losses once per
run and reports the risk of ruin, the average ending balance, the average
return on the deposit and the expected profit of one trade. The strategy is
a deposit, the average win and loss per lot, the win percentage, the trades
per run and the drawdown below the running peak that counts as ruin; lots
are one per trade or in proportion to the balance.
.
The package holds the window, quorvan, and its command-line companion,
quorvan-sim, which gives the same results bit for bit for scripts and
batch studies, with confidence intervals, percentiles, the exact risk of
ruin for one lot per trade and per-run CSV files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Release binaries carry no symbols; a package of unstripped programs is
# an error for lintian.
set(CPACK_STRIP_FILES ON)
include(CPack)
