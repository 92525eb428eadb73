#!/bin/sh
exec /usr/sbin/fdisk -c=dos -u=cylinders "$@"
