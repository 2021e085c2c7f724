# Debian packages the build and the tests need; sourced by ./run and ./check.
BUILD_PACKAGES=(cmake g++ make qt6-base-dev qt6-svg-dev libgl-dev fonts-liberation qt6-translations-l10n libboost-dev qt6-charts-dev libqt6opengl6-dev
    libsodium-dev nettle-dev libsqlite3-dev libqt6sql6-sqlite libqt6sql6-psql)
# postgresql: the archive tests start a throwaway server of their own.
TEST_PACKAGES=(libgtest-dev libbenchmark-dev poppler-utils locales postgresql)

ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Instalando paquetes: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The window tests run a second time under es_ES.UTF-8 (comma decimals), the
# locale most analysts work in; generated here when the system lacks it.
ensure_spanish_locale() {
    if locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then
        return 0
    fi
    echo "Generando la configuración regional es_ES.UTF-8" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    if [ -f /etc/locale.gen ] && grep -q 'es_ES.UTF-8 UTF-8' /etc/locale.gen; then
        $sudo sed -i 's/^# *es_ES.UTF-8 UTF-8/es_ES.UTF-8 UTF-8/' /etc/locale.gen
    else
        echo "es_ES.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen >/dev/null
    fi
    $sudo locale-gen >/dev/null
}
