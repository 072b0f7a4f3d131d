# shellcheck shell=bash
# dummy_xorg_conf WIDTH HEIGHT: a configuration of Xorg with the dummy driver, a screen of up to
# WIDTH x HEIGHT pixels and no input devices, on which xrandr can make monitors. For the tests
# and benches that need more than one monitor, which Xvfb cannot give.
dummy_xorg_conf() {
    cat <<EOF
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual $1 $2
    EndSubSection
EndSection
EOF
}
